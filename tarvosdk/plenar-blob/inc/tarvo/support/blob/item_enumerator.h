// A forward enumerator over the fixed item vector of a built blob: face
// scene items, wanted-list matches, GPIO inputs, seats.
//
// Allocated per call by the blob's reader and ended by the caller with
// destroy(); it borrows the vector, so it must not outlive the caller's
// reference to the blob. One thread at a time; each thread takes its own.
//
// `Traits` names the kind:
//   using enumerator_like = ...;  the typed enumerator interface
//   using item_like = ...;        what getCurrent() returns
//   using item = ...;             the stored item class (derives from item_like)
//   using position = ...;         std::uint8_t or std::uint16_t
//   static constexpr const char* kName = "..._enumerator_like";
// It answers kName, "enumerator_like", "destroyable_like" and "like".
#pragma once

#include "tarvo/support/blob/enum_position.h"
#include "tarvo/support/query_faces.h"

#include <cstddef>
#include <vector>

namespace Tarvo::Support::Internal {

template <class Traits>
class item_enumerator final : public Traits::enumerator_like {
public:
    using enumerator_like = typename Traits::enumerator_like;
    using item_like = typename Traits::item_like;
    using item = typename Traits::item;

    // Builders refuse items past this, so every item stays reachable.
    static constexpr std::size_t kCapacity = enum_position<typename Traits::position>::kCapacity;

    explicit item_enumerator(const std::vector<item>& items) noexcept
        : mItems(&items)
    {
    }

    const void* queryConstLike(const char* name) const override { return QueryFaces(this, name, kFaces); }
    void* queryLike(const char* name) override { return QueryFacesMutable(this, name, kFaces); }

    void destroy() override { delete this; }
    void reset() override { mPosition.reset(); }
    bool moveNext() override { return mPosition.moveNext(mItems->size()); }

    // Items are immutable values of the built blob; the interface hands them
    // out non-const only because their getters are its sole operations.
    item_like* getCurrent() override
    {
        if (!mPosition.current(mItems->size()))
            return nullptr;
        return const_cast<item*>(&(*mItems)[mPosition.index()]);
    }

private:
    ~item_enumerator() = default;

    static constexpr face_entry<item_enumerator> kFaces[] = {
        {Traits::kName, &face_of<item_enumerator, enumerator_like>},
        {"enumerator_like", &face_of<item_enumerator, enumerator_like>},
        {"destroyable_like", &face_of<item_enumerator, enumerator_like>},
        {"like", &face_of<item_enumerator, enumerator_like>},
    };

    const std::vector<item>* mItems;
    enum_position<typename Traits::position> mPosition;
};

} // namespace Tarvo::Support::Internal
