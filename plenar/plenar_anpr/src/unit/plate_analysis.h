// The plate engine's per-frame analysis, as the ANPR unit calls it.
//
// For every frame it analyses (and once more with `flush` to close the
// tracks still open) the unit hands the frame to its engine adapter and gets
// back, in containers it owns:
//   - scenes: one per frame time stamp, the plates seen in that frame and,
//     while the adapter still holds it, the frame itself;
//   - tracks: one entry per plate track that started or ended in this call,
//     in emission order, each holding its best frame;
//   - the observation span of the results seen (min_ts, max_ts), left as
//     they were when there were none.
// The unit then turns scenes and tracks into events (tx_events.h).
//
// These are the containers and the call of the adapter's `analyze`
// operation. Until the adapter offers that operation (engine_like), the call
// below stands in for it and reports no results: frames pass through the
// unit's whole path - stream check, activation, alarm expiry, flush - but no
// scene or track comes out. Wiring it up means: make analysed_scene the
// adapter's scene record (or an alias of it), the two containers the ones
// `analyze` fills, and let Engine__Analyze call engine.analyze(...).
//
// Calling rule: the unit's worker thread only, like the engine itself.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/support/anpr_unit/engine/engine_like.h"
#include "tarvo/support/anpr_unit/track/vrp_scene_item.h"
#include "tarvo/support/anpr_unit/track/vrp_track.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <cstdint>
#include <list>
#include <map>
#include <vector>

namespace Tarvo::Support::AnprUnit {

// One scene: its frame (one reference; empty when the adapter no longer
// held the frame), its plates, the scene state (1 plates, 2 expired without
// plates, 3 older than the newest observation) and the adapter's number.
struct analysed_scene {
    blob_ptr frame;
    std::vector<vrp_scene_item> items;
    std::uint8_t stat = 0;
    std::uint8_t engine_ref = 0;
};

// Scenes by frame time stamp, ascending.
using analysed_scenes = std::map<std::uint64_t, analysed_scene>;
// Reported tracks, in emission order.
using analysed_tracks = std::list<vrp_track>;

// Runs `engine` over `frame` (or flushes it), adding what it found to
// `scenes` and `tracks` and the observation span to `*min_ts`/`*max_ts`.
void Engine__Analyze(engine_like& engine, blob_like* frame, analysed_scenes& scenes, analysed_tracks& tracks,
                     std::uint64_t* min_ts, std::uint64_t* max_ts, bool flush);

} // namespace Tarvo::Support::AnprUnit
