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

#include <cstddef>
#include <string>

namespace rask_internal {

struct vehicle_attributes {
    make_model_reading makeModel; // attributes not scripted are not found
    seat_belt_reading belts;      // not scripted: no windscreen
};

constexpr size_t kAttributeTextMax = 64; // bytes
constexpr int32_t kSeatStatusMax = 2;    // belt status codes 0..2

// Checks what a script or a test gives: texts of 1..64 bytes without
// control characters, confidences within 0..1, and with a windscreen, seat
// rectangles that are not empty and lie within 0..32767, statuses 0..2. An
// empty text when fine, else the reason naming the attribute or seat.
std::string CheckVehicleAttributes(const vehicle_attributes& attributes);

} // namespace rask_internal
