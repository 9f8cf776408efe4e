// The ground truth of a scene as JSON Lines (docs/plenar-scenes.md):
// a "scene" line first, then for each frame a "frame" line, each vehicle's
// "vehicle" line coming just before the first frame that shows it.
//
// Owned by the run; one thread. Lines are built whole and handed to the
// stream; the caller checks the stream.
#pragma once

#include "frame_sightings.h"
#include "scene_plan.h"

#include <ostream>
#include <set>

namespace plenar_scenes {

class truth_writer {
public:
    truth_writer(std::ostream& out, const scene_options& options, const scene_plan& plan);

    void frame(const frame_sightings& seen);

private:
    void vehicle(const planned_vehicle& v);

    std::ostream& mOut;
    const scene_options& mOptions;
    const scene_plan& mPlan;
    std::set<int> mAnnounced;
};

} // namespace plenar_scenes
