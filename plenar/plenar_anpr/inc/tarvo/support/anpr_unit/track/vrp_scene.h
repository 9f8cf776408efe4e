// vrp_scene: the plates of one frame, handed to Blob__CreateAnprScene (which
// takes it over). The frame itself travels separately.
#pragma once

#include "tarvo/support/anpr_unit/track/vrp_scene_item.h"

#include <cstdint>
#include <vector>

namespace Tarvo::Support::AnprUnit {

struct vrp_scene {
    std::vector<vrp_scene_item> items;
    // 1 the frame has plates, 2 it expired without any being reported, 3 it
    // is older than the newest reported observation and has none.
    std::uint8_t stat = 0;
    // The `ref` of the adapter that produced it.
    std::uint8_t engine_ref = 0;
};

} // namespace Tarvo::Support::AnprUnit
