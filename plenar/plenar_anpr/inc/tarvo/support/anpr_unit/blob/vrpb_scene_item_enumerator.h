// vrpb_scene::scene_item_enumerator: walks the items of a scene blob with an
// 8-bit position (255 before the first item), showing each through the
// embedded scene_item view. New per getItems(), ended by the caller's
// destroy(); it borrows the blob's items and must not outlive the caller's
// reference to the blob. One thread at a time.
//
// Answers "anpr_scene_item_enumerator_like", "enumerator_like",
// "destroyable_like" and "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_scene_item.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

struct vrpb_scene::scene_item_traits {
    using enumerator_like = anpr_scene_item_enumerator_like;
    using item = vrp_scene_item;
    using position = std::uint8_t;
    using view = scene_item;
    static constexpr const char* kName = "anpr_scene_item_enumerator_like";
};

} // namespace Tarvo::Support::AnprUnit
