// Which seats a seat-belt track gets and the boxes they carry.
#include "sbr_seats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Tarvo::Support::SbrBundle::SeatBox;
using Tarvo::Support::SbrBundle::SelectSeats;

// Builds a recogniser seat record. Status 1 and box {1, 2, 3, 4} are the defaults for tests that
// care only about confidence.
rask_sbr_seat_t Seat(float confidence, std::int32_t status = 1, rask_rect rect = {1, 2, 3, 4})
{
    return {rect, status, confidence};
}

// One row: the left and right confidences, the minimum, and the belt weights expected in the
// result, left first.
struct selection_case {
    float left, right;
    double minConf;
    std::vector<float> kept; // belt weights, in order
};

class SeatSelection : public ::testing::TestWithParam<selection_case> {};

TEST_P(SeatSelection, KeepsTheSeatsAtOrAboveTheMinimumLeftFirst)
{
    const auto& c = GetParam();
    // Left gets status 2 and right status 0. Results are compared by belt weight only.
    const auto seats = SelectSeats(Seat(c.left, 2), Seat(c.right, 0), c.minConf);
    ASSERT_EQ(seats.size(), c.kept.size());
    for (std::size_t i = 0; i < seats.size(); ++i)
        EXPECT_FLOAT_EQ(seats[i].getBeltWeight(), c.kept[i]);
}

// The rows show that the minimum is inclusive (0.5 against 0.5 is kept, and 1.0 against 1.0 is
// kept) and that left comes before right when both pass.
INSTANTIATE_TEST_SUITE_P(MinConf, SeatSelection,
                         ::testing::Values(selection_case{0.7f, 0.3f, 0.5, {0.7f}},
                                           selection_case{0.3f, 0.3f, 0.5, {}},
                                           selection_case{0.5f, 0.5f, 0.5, {0.5f, 0.5f}},
                                           selection_case{0.3f, 0.9f, 0.5, {0.9f}},
                                           selection_case{0.0f, 0.0f, 0.0, {0.0f, 0.0f}},
                                           selection_case{1.0f, 0.99f, 1.0, {1.0f}}));

TEST(SeatSelection, SeatCarriesTheBeltOnly)
{
    // The right seat's 0.1 is below 0.5, so only the left seat remains.
    const auto seats = SelectSeats(Seat(0.8f, 2, {500, 350, 700, 500}), Seat(0.1f), 0.5);
    ASSERT_EQ(seats.size(), 1u);
    const auto& seat = seats[0];
    EXPECT_EQ(*seat.getBbox(), (Tarvo::rect2_i16{500, 350, 700, 500}));
    EXPECT_EQ(seat.getBeltStatus(), static_cast<Tarvo::vsr_belt_status>(2));
    EXPECT_FLOAT_EQ(seat.getBeltWeight(), 0.8f);
    EXPECT_EQ(seat.getRoleStatus(), 0);
    EXPECT_FLOAT_EQ(seat.getRoleWeight(), -1.0f);
    EXPECT_EQ(seat.getPhoneStatus(), 0);
    EXPECT_FLOAT_EQ(seat.getPhoneWeight(), -1.0f);
}

TEST(SeatBox, CoordinatesBeyondSixteenBitsStopAtTheBounds)
{
    constexpr auto kMax = std::numeric_limits<std::int16_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int16_t>::min();
    // 40000 would wrap to -25536, -40000 to 25536: a box on the far side.
    EXPECT_EQ(SeatBox({-40000, 32767, 40000, 32768}), (Tarvo::rect2_i16{kMin, kMax, kMax, kMax}));
    // Each coordinate is clamped on its own: -32769 and the int32 minimum become the int16
    // minimum, and 65535 becomes the int16 maximum.
    EXPECT_EQ(SeatBox({-32768, -32769, 65535, std::numeric_limits<std::int32_t>::min()}),
              (Tarvo::rect2_i16{kMin, kMin, kMax, kMin}));
    // Values inside the 16-bit range pass unchanged.
    EXPECT_EQ(SeatBox({-5, 0, 100, 200}), (Tarvo::rect2_i16{-5, 0, 100, 200}));
}

} // namespace
