// Turning the recogniser's two seat results into the seats of a seat-belt
// track: each front seat whose confidence reaches the unit's minimum, the
// driver's (left) first, with its rectangle narrowed to the blob's signed
// 16-bit box and its confidence and status as the belt's weight and status.
// Role and phone are not evaluated.
//
// Pure functions; any thread.
#pragma once

#include "blob/vsr_seat.h"
#include "rask/sbr.h"
#include "tarvo/geometry.h"

#include <vector>

namespace Tarvo::Support::SbrBundle {

// `rect` in 16 bits: a coordinate beyond the type's range becomes its
// nearest bound (-32768 or 32767) rather than wrapping to the far side of
// the frame.
Tarvo::rect2_i16 SeatBox(const rask_rect& rect) noexcept;

// The seats of `left` then `right` whose confidence is at least `minConf`
// (compared as double). Throws std::bad_alloc.
std::vector<vsr_seat> SelectSeats(const rask_sbr_seat_t& left, const rask_sbr_seat_t& right, double minConf);

} // namespace Tarvo::Support::SbrBundle
