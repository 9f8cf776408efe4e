// vrpb_scene::scene_item_point_enumerator: walks the trajectory of a scene
// item (newest point first) with a 16-bit position (65535 before the first).
// New per getPoints(), ended by the caller's destroy(); it borrows the
// item's trajectory (none when the item has none). One thread at a time.
//
// Answers "anpr_scene_item_point_enumerator_like", "enumerator_like",
// "destroyable_like" and "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_scene.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

struct vrpb_scene::scene_item_point_traits {
    using enumerator_like = anpr_scene_item_point_enumerator_like;
    using item = point2<short>;
    using position = std::uint16_t;
    static constexpr const char* kName = "anpr_scene_item_point_enumerator_like";
};

} // namespace Tarvo::Support::AnprUnit
