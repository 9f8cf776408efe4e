// The vehicle rectangle around a plate: 3.5 plate widths wide around the
// plate's centre, from 2.5 widths above it to half a width below, cut to the
// frame; plates that are empty or not wholly inside the frame are refused.
#include "rask/array.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>

namespace {

struct rect_case {
    const char* name;
    rask_rect plate;
    rask_size frame;
    int32_t result;
    rask_rect vehicle; // when accepted
};

TEST(VehicleRectFromPlate, AroundThePlateCutToTheFrame)
{
    const rask_size hd{1280, 720};
    const rect_case cases[] = {
        // 60 wide, centre (639.5, 405.5): 105 to each side, 150 above, 30
        // below, halves rounded away from 0.
        {"middle", {610, 400, 669, 411}, hd, 0, {535, 256, 745, 436}},
        {"left edge", {0, 400, 59, 411}, hd, 0, {0, 256, 135, 436}},
        {"top edge", {610, 10, 669, 21}, hd, 0, {535, 0, 745, 46}},
        {"bottom right corner", {1220, 708, 1279, 719}, hd, 0, {1145, 564, 1279, 719}},
        {"one pixel", {5, 5, 5, 5}, {10, 10}, 0, {3, 3, 7, 6}},
        {"empty width", {610, 400, 609, 411}, hd, -1, {}},
        {"empty height", {610, 400, 669, 399}, hd, -1, {}},
        {"left of the frame", {-1, 400, 59, 411}, hd, -1, {}},
        {"above the frame", {610, -3, 669, 8}, hd, -1, {}},
        {"right of the frame", {1230, 400, 1280, 411}, hd, -1, {}},
        {"below the frame", {610, 715, 669, 720}, hd, -1, {}},
        {"empty frame", {0, 0, 0, 0}, {0, 0}, -1, {}},
    };
    for (const rect_case& c : cases) {
        SCOPED_TRACE(c.name);
        rask_rect vehicle{-7, -7, -7, -7};
        ASSERT_EQ(RaskVehicleRectFromPlate(&vehicle, &c.plate, 0, 0, &c.frame), c.result);
        const rask_rect expected = c.result == 0 ? c.vehicle : rask_rect{-7, -7, -7, -7};
        EXPECT_EQ(vehicle.left, expected.left);
        EXPECT_EQ(vehicle.top, expected.top);
        EXPECT_EQ(vehicle.right, expected.right);
        EXPECT_EQ(vehicle.bottom, expected.bottom);
    }
}

TEST(VehicleRectFromPlate, RefusesNullAndReservedArgumentsAndItsFaultPoint)
{
    const rask_rect plate{610, 400, 669, 411};
    const rask_size frame{1280, 720};
    rask_rect vehicle{};
    EXPECT_EQ(RaskVehicleRectFromPlate(nullptr, &plate, 0, 0, &frame), -1);
    EXPECT_EQ(RaskVehicleRectFromPlate(&vehicle, nullptr, 0, 0, &frame), -1);
    EXPECT_EQ(RaskVehicleRectFromPlate(&vehicle, &plate, 0, 0, nullptr), -1);
    EXPECT_EQ(RaskVehicleRectFromPlate(&vehicle, &plate, 1, 0, &frame), -1);
    EXPECT_EQ(RaskVehicleRectFromPlate(&vehicle, &plate, 0, 1, &frame), -1);

    RaskControlFail("RaskVehicleRectFromPlate", 0, 1);
    EXPECT_EQ(RaskVehicleRectFromPlate(&vehicle, &plate, 0, 0, &frame), -1);
    EXPECT_EQ(RaskVehicleRectFromPlate(&vehicle, &plate, 0, 0, &frame), 0);
    RaskControlClearFaults();
}

} // namespace
