// Kept frames: the frames an adapter holds back until it knows what to say
// about them in a scene.
//
// After each analysis call every scene the call built has plates (stat 1).
// Then kept frames leave the list, oldest first, as scenes:
//   - once the recogniser has reported observations up to their time stamp
//     (f <= hw_ts): the frame joins the scene built for it or, when no plate
//     was reported for it, a new empty scene with stat 3;
//   - once `keep_us` has passed since them without that (f + keep_us <=
//     last_ts): likewise, a new empty scene getting stat 2.
// A scene that already held a frame lets it go for the kept one. Scenes made
// here carry the adapter's `ref`.
//
// Ownership: the list holds one reference per frame; a frame leaving it moves
// its reference into its scene. Calling rule: the adapter's thread. Throws
// std::bad_alloc (a new scene); the frame being moved then stays listed.
#pragma once

#include "tarvo/support/anpr_unit/engine/engine_scene.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <cstdint>
#include <list>

namespace Tarvo::Support::AnprUnit {

using kept_frame_list = std::list<blob_ptr>;

struct kept_frame_rules {
    std::uint64_t hw_ts;   // newest observation reported so far, µs
    std::uint64_t last_ts; // newest frame handed to the recogniser, µs
    std::uint32_t keep_us; // how long a frame may wait for results, µs
    std::uint8_t ref;      // the adapter's number
};

void _T_settle_kept_frames(kept_frame_list& frames, engine_scenes& scenes, const kept_frame_rules& rules);

} // namespace Tarvo::Support::AnprUnit
