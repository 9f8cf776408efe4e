// SeatBox and SelectSeats; see sbr_seats.h.
#include "sbr_seats.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Tarvo::Support::SbrBundle {

namespace {

// Out-of-range values clamp to the nearest bound instead of wrapping: 40000 becomes 32767, -40000
// becomes -32768, and 100 stays 100.
std::int16_t _T_narrow(std::int32_t value) noexcept
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                       std::numeric_limits<std::int16_t>::max()));
}

vsr_seat _T_seat(const rask_sbr_seat_t& seat)
{
    // The recogniser's confidence becomes the belt weight and its status is cast directly to the
    // belt status. Role and phone keep their unevaluated defaults.
    return vsr_seat(SeatBox(seat.rect), seat.confidence, static_cast<Tarvo::vsr_belt_status>(seat.status));
}

} // namespace

Tarvo::rect2_i16 SeatBox(const rask_rect& rect) noexcept
{
    return {_T_narrow(rect.left), _T_narrow(rect.top), _T_narrow(rect.right), _T_narrow(rect.bottom)};
}

std::vector<vsr_seat> SelectSeats(const rask_sbr_seat_t& left, const rask_sbr_seat_t& right, double minConf)
{
    std::vector<vsr_seat> seats;
    seats.reserve(2);
    // The left seat is visited first, so when both pass it comes before the right one.
    for (const rask_sbr_seat_t* seat : {&left, &right}) {
        // The test uses >=, so a confidence equal to the minimum is kept; with minConf 0.5, a
        // confidence of 0.5f passes. When both seats fall below the minimum, the vector is empty.
        if (static_cast<double>(seat->confidence) >= minConf)
            seats.push_back(_T_seat(*seat));
    }
    return seats;
}

} // namespace Tarvo::Support::SbrBundle
