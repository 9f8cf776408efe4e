// mask_conf: the recognition area of an ANPR unit as configured, before it is
// scaled to a frame size and rasterised (Mask__Create does that for each new
// plate engine).
//
// A plain value: the vectors own their points. Coordinates are given in the
// space res_w x res_h, which need not be the frame size.
#pragma once

#include "tarvo/geometry.h"

#include <cstdint>
#include <vector>

namespace Tarvo::Support::AnprUnit {

struct mask_conf {
    // One polygon; plates are searched inside it. Fewer than 3 points (empty
    // included) means the whole image.
    std::vector<Tarvo::point2<short>> include_mask;
    // Polygons of at least 3 points each; plates inside them are ignored.
    std::vector<std::vector<Tarvo::point2<short>>> exclude_mask;
    std::int16_t res_w = 0;
    std::int16_t res_h = 0;

    friend bool operator==(const mask_conf&, const mask_conf&) = default;
};

} // namespace Tarvo::Support::AnprUnit
