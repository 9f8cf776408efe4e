// The keys of a detection script's plate and vehicle lines that describe
// the vehicle beyond its plate (platform/rask/README.md, "Vehicle keys"):
// "make", "model" and "class", each a text or {"text", "confidence"}, and
// "seatbelt": {"windscreen", "left", "right"}, each seat {"rect", "status",
// "confidence"} with the rectangle relative to the vehicle region.
#pragma once

#include "script_line.h"
#include "vehicle_attributes.h"

#include <memory>

namespace rask_internal {

// Reads those keys of `line`; null when the line has none of them. Throws
// line_error for a malformed or out-of-range value.
std::shared_ptr<const vehicle_attributes> ReadVehicleAttributes(line_object& line);

} // namespace rask_internal
