// engine_scene: what the plate engine adapter reports for one frame time
// stamp - the plates seen in that frame and, while the adapter still held it,
// the frame itself. engine_scenes and engine_tracks are the two containers
// an analysis call fills for its caller (engine_like::analyze).
//
// Ownership: a scene owns one reference to its frame (empty when the adapter
// had already let the frame go) and its items; a track owns its best frame,
// texts and lists (vrp_track). The caller owns both containers.
#pragma once

#include "tarvo/support/anpr_unit/track/vrp_scene_item.h"
#include "tarvo/support/anpr_unit/track/vrp_track.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <cstdint>
#include <list>
#include <map>
#include <vector>

namespace Tarvo::Support::AnprUnit {

struct engine_scene {
    blob_ptr frame;
    std::vector<vrp_scene_item> items;
    // 1 the frame has plates, 2 it expired without any plate being reported
    // for it, 3 it is older than the newest reported observation and has no
    // plate.
    std::uint8_t stat = 0;
    // The `ref` of the adapter that made it.
    std::uint8_t engine_ref = 0;
};

// Scenes by frame time stamp (µs), ascending.
using engine_scenes = std::map<std::uint64_t, engine_scene>;
// Reported tracks, in emission order.
using engine_tracks = std::list<vrp_track>;

} // namespace Tarvo::Support::AnprUnit
