// The scripted seat-belt backend: reports the windscreen and seats the
// detection script gives the vehicle a region was cut around
// (image_sightings.h tells which one). A region without scripted seat-belt
// data shows no windscreen.
#pragma once

#include "seat_belt_detector.h"

namespace rask_internal {

class scripted_seat_belts final : public seat_belt_detector {
public:
    void read(const plane_view& region, seat_belt_reading& out) override;
};

} // namespace rask_internal
