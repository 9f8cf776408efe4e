// Where a make/model recogniser's readings come from: a backend that, given
// the vehicle region of a frame, reports the make, model and class it reads
// there with their confidences. The recogniser applies the caller's
// threshold and keeps the texts; the backend knows nothing of callers.
//
// Each recogniser owns one backend and calls it from the thread that uses
// the recogniser.
#pragma once

#include "array_check.h"

#include <string>

namespace rask_internal {

struct attribute_reading {
    bool found = false;
    std::string text;       // when found: 1 or more bytes of UTF-8
    float confidence = 0.0f; // when found: 0..1
};

struct make_model_reading {
    attribute_reading make;
    attribute_reading model;
    attribute_reading vehicleClass;
};

class make_model_detector {
public:
    virtual ~make_model_detector() = default;

    // Reads the vehicle in `region` into `out` (fresh: nothing found).
    // Throws std::bad_alloc.
    virtual void read(const plane_view& region, make_model_reading& out) = 0;
};

} // namespace rask_internal
