// vrpb_scene::scene_item_point_enumerator: walks the trajectory of one scene
// item, newest point first, with a 16-bit position (65535 before the first
// point). New per getPoints(), ended by the caller's destroy(); it borrows
// the trajectory from the blob (not from the item view it came from), so it
// stays usable while the caller holds the blob. One thread at a time.
//
// Answers "anpr_scene_item_point_enumerator_like", "enumerator_like",
// "destroyable_like" and "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_scene.h"

namespace Tarvo::Support::AnprUnit {

class vrpb_scene::scene_item_point_enumerator final : public anpr_scene_item_point_enumerator_like {
public:
    // `points` may be null: an item without trajectory has no points.
    explicit scene_item_point_enumerator(const vrp_trajectory* points) noexcept : mPoints(points) {}
    scene_item_point_enumerator(const scene_item_point_enumerator&) = delete;
    scene_item_point_enumerator& operator=(const scene_item_point_enumerator&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void destroy() override;
    void reset() override;
    bool moveNext() override;
    const point2<short>* getCurrent() override;

private:
    ~scene_item_point_enumerator() = default;

    // Points past what the position can reach are never shown.
    std::size_t count() const noexcept;

    const vrp_trajectory* mPoints;
    Tarvo::Support::Internal::enum_position<std::uint16_t> mPosition;
};

} // namespace Tarvo::Support::AnprUnit
