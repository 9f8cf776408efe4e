// Where a plate recogniser's detections come from: a backend that, given an
// image and its time-stamp, reports the plates it finds there (position,
// characters read with their confidences, template). The recogniser filters
// and tracks what the backend reports; the backend knows nothing of tracks.
//
// Each recogniser owns one backend and calls it from its own thread.
#pragma once

#include "plate_detection.h"

#include "rask/rask_image.h"

#include <cstdint>
#include <vector>

namespace rask_internal {

class plate_detector {
public:
    virtual ~plate_detector() = default;

    // Appends the plates found in `image`, taken at `ts` (microseconds), to
    // `out`. Throws std::bad_alloc.
    virtual void detect(uint64_t ts, const rask_image& image, std::vector<plate_detection>& out) = 0;
};

} // namespace rask_internal
