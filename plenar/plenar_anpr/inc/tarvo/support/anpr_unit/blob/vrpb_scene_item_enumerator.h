// vrpb_scene::scene_item_enumerator: walks the items of a scene blob with an
// 8-bit position (255 before the first item). New per getItems(), ended by
// the caller's destroy(); it borrows the blob's items and must not outlive
// the caller's reference to the blob. One thread at a time.
//
// Answers "anpr_scene_item_enumerator_like", "enumerator_like",
// "destroyable_like" and "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_scene_item.h"

#include <vector>

namespace Tarvo::Support::AnprUnit {

class vrpb_scene::scene_item_enumerator final : public anpr_scene_item_enumerator_like {
public:
    explicit scene_item_enumerator(const std::vector<vrp_scene_item>& items) noexcept : mItems(items) {}
    scene_item_enumerator(const scene_item_enumerator&) = delete;
    scene_item_enumerator& operator=(const scene_item_enumerator&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void destroy() override;
    void reset() override;
    bool moveNext() override;
    // Points the embedded view at the current item; valid until the next
    // getCurrent(), moveNext() or destroy().
    anpr_scene_item_like* getCurrent() override;

private:
    ~scene_item_enumerator() = default;

    std::size_t count() const noexcept;

    const std::vector<vrp_scene_item>& mItems;
    Tarvo::Support::Internal::enum_position<std::uint8_t> mPosition;
    scene_item mView;
};

} // namespace Tarvo::Support::AnprUnit
