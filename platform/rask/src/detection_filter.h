// Which detections a recogniser reads: the limits it was opened and
// parameterised with, applied to what its detection backend found.
//
// A plate is read when, in this order:
//   - it lies wholly inside the image (every corner in [0, width - 1] x
//     [0, height - 1]) and inside the processing region of the open record
//     (every corner in [x0, x1] x [y0, y1]);
//   - the centre of its bounding box falls on a searched pixel (not 0) of
//     the area mask, when one was set (IMAGE_AZONE_MASK);
//   - its width (bounding box) lies within the plate widths of the open
//     record, both inclusive;
//   - it has a text, with at most PLATE_STAR_MAX unread characters ('*');
//   - its reading confidence (mean character confidence, 0..100) is at least
//     the open record's validity_min.
#pragma once

#include "kov_settings.h"
#include "plate_detection.h"

#include "rask/rask_image.h"

#include <vector>

namespace rask_internal {

// Removes from `detections` every plate the recogniser does not read.
void FilterDetections(const kov_settings& settings, const rask_image& image,
                      std::vector<plate_detection>& detections);

} // namespace rask_internal
