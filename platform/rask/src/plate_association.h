// Which open track each plate of an image continues, decided the way plate
// trackers decide it: a gate around where the track's plate should be now,
// the likeness of the readings, and the overlap of the boxes, combined into
// one cost per pair; the cheapest pairs are taken first, one-to-one.
//
// Signals of a (track, detection) pair:
//   - distance: from the predicted plate centre (the track's motion between
//     its last two sightings carried on; where it was last seen for a track
//     seen once) to the detection's, over the gate radius. The radius is in
//     plate widths (the wider of the track's last box and the detection, so
//     a plate that grows as it nears the camera widens its own gate) and
//     grows with the time since the track was last seen:
//         kGateWidths + kGateWidthsPerSecond x seconds, at most kGateMaxWidths.
//     A track seen once has no motion yet, so the gate holds a plate that
//     moves well over its own height, even more than its width, between two
//     images at 25 per second.
//   - reading: edit distance between the track's text and the detection's,
//     over the longer of the two; an unread character ('*') matches any,
//     characters readers commonly take for one another (0/O, 8/B, Cyrillic
//     and Latin look-alikes, ...) cost half a change.
//   - overlap: intersection over union of the detection's box with the
//     track's last or predicted box, whichever is larger.
// A pair is a candidate when its boxes overlap by kMinOverlap or more (a
// plate that barely moved continues its track whatever one image read), or
// when it lies within the gate and its readings differ by at most
// kMaxReadingDistance (a plate that moved far must still read like the
// track). Its cost is distance + reading + (1 - overlap).
//
// Greedy on the cost rather than an optimal (Hungarian) assignment: the gate
// and the reading leave a track very few candidates, the plates of one image
// seldom read alike, and where two tracks want one plate the cheaper pair is
// the right one in the cases that occur (crossing vehicles: the reading
// tells them apart). Greedy also keeps each decision local and explainable:
// every pair taken is the cheapest left, and ties go to the older track,
// then to the earlier detection.
//
// Pure functions of their arguments; called on the recogniser's thread.
#pragma once

#include "plate_detection.h"
#include "plate_track.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rask_internal {

inline constexpr double kMinOverlap = 0.25;
inline constexpr double kGateWidths = 1.0;
inline constexpr double kGateWidthsPerSecond = 25.0;
inline constexpr double kGateMaxWidths = 8.0;
inline constexpr double kMaxReadingDistance = 0.34;

// A detection taken as the continuation of a track, indices into the
// arguments of AssociatePlates.
struct plate_match {
    double cost;
    size_t track;
    size_t detection;
};

// Edit distance of two readings over the longer length, 0 (alike) .. 1;
// 0 when either is empty (nothing read, nothing to tell them apart).
double ReadingDistance(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) noexcept;

// The pairs of `tracks` (ended ones skipped) and `detections` of the image
// taken at `ts` that continue a track, each track and detection at most once.
std::vector<plate_match> AssociatePlates(uint64_t ts, const std::vector<std::unique_ptr<plate_track>>& tracks,
                                         const std::vector<plate_detection>& detections);

} // namespace rask_internal
