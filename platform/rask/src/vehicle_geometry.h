// Where a vehicle sits around its plate. One rule serves the scripted
// vehicles (plate_script.*), RaskVehicleRectFromPlate and the scripted
// make/model and seat-belt backends, so a region the units derive from a
// scripted plate covers the scripted vehicle and leads back to it.
//
// A car is about three and a half plates wide and the plate sits low on it:
// the vehicle reaches 1.75 plate widths to each side of the plate's centre,
// 2.5 widths above it and half a width below.
#pragma once

#include "rask/array.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rask_internal {

struct vehicle_extent {
    double left, top, right, bottom;
};

// The vehicle around a plate of width `width` centred at (cx, cy).
inline vehicle_extent VehicleAroundPlate(double cx, double cy, double width) noexcept
{
    return {cx - 1.75 * width, cy - 2.5 * width, cx + 1.75 * width, cy + 0.5 * width};
}

// The vehicle around `plate` (inclusive corners) cut to a frame of `width`
// x `height`. False (out untouched) for an empty plate or one not wholly
// inside the frame; the cut rectangle then always holds the plate.
inline bool VehicleRectInFrame(const rask_rect& plate, int64_t width, int64_t height, rask_rect& out) noexcept
{
    if (plate.right < plate.left || plate.bottom < plate.top)
        return false;
    if (plate.left < 0 || plate.top < 0 || plate.right >= width || plate.bottom >= height)
        return false;
    // A plate from column 10 to 69 is 60 pixels wide.
    const double plateWidth = static_cast<double>(plate.right) - plate.left + 1;
    const double cx = (static_cast<double>(plate.left) + plate.right) / 2;
    const double cy = (static_cast<double>(plate.top) + plate.bottom) / 2;
    const vehicle_extent car = VehicleAroundPlate(cx, cy, plateWidth);
    const auto cut = [](double v, int64_t last) {
        return static_cast<int32_t>(std::clamp<double>(std::round(v), 0.0, static_cast<double>(last)));
    };
    out = rask_rect{cut(car.left, width - 1), cut(car.top, height - 1), cut(car.right, width - 1),
                    cut(car.bottom, height - 1)};
    return true;
}

} // namespace rask_internal
