// A forward enumerator over the fixed item vector of a built blob: face
// scene items, wanted-list matches, GPIO inputs, seats, plate scene items,
// trajectory points, track observations, alarm names.
//
// Allocated per call by the blob's reader and ended by the caller with
// destroy(); it borrows the vector, so it must not outlive the caller's
// reference to the blob. One thread at a time; each thread takes its own.
//
// `Traits` names the kind:
//   using enumerator_like = ...;  the typed enumerator interface
//   using item = ...;             the stored element type
//   using position = ...;         std::uint8_t or std::uint16_t
//   static constexpr const char* kName = "..._enumerator_like";
// and how getCurrent() shows the current element, one of:
//   (nothing more)                a pointer to the element itself, which
//                                 derives from what getCurrent() returns;
//   using view = ...;             an object embedded in the enumerator, made
//                                 from the constructor's extra arguments and
//                                 pointed at the element with view.show(item)
//                                 (valid until the next getCurrent, moveNext
//                                 or destroy);
//   static R present(const item&) a value made from the element (a C string
//                                 of a std::string, say).
// It answers kName, "enumerator_like", "destroyable_like" and "like".
//
// Elements past what the position can name (enum_position::kCapacity) are
// not reached; builders normally refuse them.
#pragma once

#include "tarvo/support/blob/enum_position.h"
#include "tarvo/support/query_faces.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace Tarvo::Support::Internal {

namespace item_enumerator_detail {

struct no_view {};

template <class Traits>
struct view_of {
    using type = no_view;
};

template <class Traits>
    requires requires { typename Traits::view; }
struct view_of<Traits> {
    using type = typename Traits::view;
};

} // namespace item_enumerator_detail

template <class Traits>
class item_enumerator final : public Traits::enumerator_like {
public:
    using enumerator_like = typename Traits::enumerator_like;
    using item = typename Traits::item;
    using view = typename item_enumerator_detail::view_of<Traits>::type;
    using current_type = decltype(std::declval<enumerator_like&>().getCurrent());

    // Builders refuse items past this, so every item stays reachable.
    static constexpr std::size_t kCapacity = enum_position<typename Traits::position>::kCapacity;

    explicit item_enumerator(const std::vector<item>& items) noexcept
        : mItems(&items)
    {
    }

    // Over `items` (null: no items); `viewArgs` make the view.
    template <class... ViewArgs>
    explicit item_enumerator(const std::vector<item>* items, ViewArgs&&... viewArgs) noexcept
        : mItems(items)
        , mView(std::forward<ViewArgs>(viewArgs)...)
    {
    }

    const void* queryConstLike(const char* name) const override { return QueryFaces(this, name, kFaces); }
    void* queryLike(const char* name) override { return QueryFacesMutable(this, name, kFaces); }

    void destroy() override { delete this; }
    void reset() override { mPosition.reset(); }
    bool moveNext() override { return mPosition.moveNext(count()); }

    current_type getCurrent() override
    {
        if (!mPosition.current(count()))
            return nullptr;
        const item& element = (*mItems)[mPosition.index()];
        if constexpr (requires { typename Traits::view; }) {
            mView.show(element);
            return &mView;
        } else if constexpr (requires { Traits::present(element); }) {
            return Traits::present(element);
        } else {
            // Items are immutable values of the built blob; the interface
            // hands them out non-const only because their getters are its
            // sole operations.
            return const_cast<item*>(&element);
        }
    }

private:
    ~item_enumerator() = default;

    std::size_t count() const noexcept { return mItems != nullptr ? std::min(mItems->size(), kCapacity) : 0; }

    static constexpr face_entry<item_enumerator> kFaces[] = {
        {Traits::kName, &face_of<item_enumerator, enumerator_like>},
        {"enumerator_like", &face_of<item_enumerator, enumerator_like>},
        {"destroyable_like", &face_of<item_enumerator, enumerator_like>},
        {"like", &face_of<item_enumerator, enumerator_like>},
    };

    const std::vector<item>* mItems;
    enum_position<typename Traits::position> mPosition;
    [[no_unique_address]] view mView;
};

} // namespace Tarvo::Support::Internal
