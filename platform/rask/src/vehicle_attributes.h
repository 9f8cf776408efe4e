// What a detection script says about the vehicle that carries a plate
// beyond the plate itself: make, model and class as the make/model
// recogniser should read them, and what the seat-belt recogniser should
// find at its windscreen. The scripted make/model and seat-belt backends
// answer these for a region that holds the vehicle.
//
// Shared, immutable once made: every detection of the plate points at the
// same attributes, and an image remembers them (image_sightings.h) even
// after the script has changed.
#pragma once

#include "make_model_detector.h"
#include "seat_belt_detector.h"

namespace rask_internal {

struct vehicle_attributes {
    make_model_reading makeModel; // attributes not scripted are not found
    bool hasBelts = false;        // false: the seat-belt backend finds no windscreen
    seat_belt_reading belts;
};

} // namespace rask_internal
