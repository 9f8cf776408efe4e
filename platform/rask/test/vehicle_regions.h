// Planes and vehicle regions as the make/model and seat-belt units build
// them: the luma plane of a counted image, a plane over the caller's own
// memory, and the vehicle region around a plate (a view, nothing copied).
#pragma once

#include "rask/array.h"
#include "rask/rask_control.h"
#include "rask/rask_image.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tracking_testing {

// A plane of `width` x `height` bytes over `data`, rows `stride` apart.
inline rask_Array_t PlaneOver(uint8_t* data, uint32_t width, uint32_t height, uint32_t stride)
{
    const uint32_t sizes[] = {height, width};
    const uint32_t steps[] = {stride, 1};
    rask_arrparms_t parms;
    EXPECT_EQ(RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW), 0);
    rask_Array_t plane{};
    EXPECT_EQ(RaskARRAYinit(&plane, data, &parms), 0);
    return plane;
}

// The luma plane of a counted image.
inline rask_Array_t PlaneOf(const rask_image* image)
{
    rask_image_info info{};
    EXPECT_EQ(RaskControlImageInfo(image, &info), 0);
    return PlaneOver(image->data, static_cast<uint32_t>(image->width), static_cast<uint32_t>(image->height),
                     static_cast<uint32_t>(info.stride));
}

// The vehicle region the units cut around `plate` (inclusive corners).
inline rask_Array_t RegionAround(const rask_Array_t& plane, const rask_rect& plate, rask_rect* vehicle = nullptr)
{
    const rask_size frame{plane.parms.sizes[1], plane.parms.sizes[0]};
    rask_rect rect{};
    EXPECT_EQ(RaskVehicleRectFromPlate(&rect, &plate, 0, 0, &frame), 0);
    rask_Array_t region{};
    EXPECT_EQ(RaskARRAYsliceroi(&region, &plane, &rect), 0);
    if (vehicle != nullptr)
        *vehicle = rect;
    return region;
}

} // namespace tracking_testing
