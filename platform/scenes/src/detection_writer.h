// The detection script of a scene, in the recognition stand-in's script
// format (platform/rask/README.md, "Detection scripts"): for every frame,
// one "plate" line per readable plate at the frame's time stamp, with its
// corners, its vehicle's box, template, make, model and class, and, for a
// vehicle whose front is seen, the two front seats. It reports what a
// recogniser that reads every readable plate would report, so the chain can
// run on the video before pixel recognisers exist.
//
// Seat rectangles are relative to the region the make/model and seat-belt
// units analyse: the vehicle rectangle the recogniser derives from the plate
// (3.5 plate widths wide around its centre, from 2.5 widths above it to half
// a width below, cut to the frame). A windscreen that lies outside that
// region is reported as not found.
//
// Owned by the run; one thread.
#pragma once

#include "frame_sightings.h"
#include "scene_plan.h"

#include <ostream>

namespace plenar_scenes {

// Belt status codes the script gives a seat.
constexpr int kSeatEmpty = 0;
constexpr int kSeatBelted = 1;
constexpr int kSeatUnbelted = 2;

class detection_writer {
public:
    detection_writer(std::ostream& out, const scene_options& options, const scene_plan& plan);

    void frame(const frame_sightings& seen);

private:
    std::ostream& mOut;
    const scene_options& mOptions;
    const scene_plan& mPlan;
};

} // namespace plenar_scenes
