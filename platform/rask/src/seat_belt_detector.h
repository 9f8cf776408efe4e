// Where a seat-belt recogniser's findings come from: a backend that, given
// the vehicle region of a frame, looks for the windscreen and reports the
// two front seats (left: the driver's, right: the passenger's), each with a
// rectangle relative to the region, a belt status code and a confidence.
//
// Each recogniser owns one backend and calls it from the thread that uses
// the recogniser.
#pragma once

#include "array_check.h"

#include "rask/sbr.h"

namespace rask_internal {

struct seat_belt_reading {
    bool windscreen = false; // false: no seats are reported
    rask_sbr_seat_t left{};
    rask_sbr_seat_t right{};
};

class seat_belt_detector {
public:
    virtual ~seat_belt_detector() = default;

    // Looks at `region` and fills `out` (fresh: no windscreen). Throws
    // std::bad_alloc.
    virtual void read(const plane_view& region, seat_belt_reading& out) = 0;
};

} // namespace rask_internal
