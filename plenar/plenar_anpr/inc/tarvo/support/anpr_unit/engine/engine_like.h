// engine_like: an ANPR unit's plate engine adapter, as its owner sees it.
//
// The unit owns exactly one adapter at a time (made by Engine__Create for
// its configuration and frame size) and deletes it through this class when
// the configuration or the frame size changes, or when the unit ends. An
// adapter is used by one thread at a time, its unit's worker.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/support/anpr_unit/engine/engine_scene.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

class engine_like {
public:
    virtual ~engine_like() = default;

    // Hands `frame` (borrowed for the call) to the recogniser, or, with
    // `flush`, makes the recogniser end every open track. Adds the scenes it
    // can now complete to `scenes` and the tracks that started or ended to
    // `tracks`; `*min_ts`/`*max_ts` receive the observation span of the
    // results seen (the caller presets them to all ones and 0). A frame not
    // newer than the last one is skipped. Failures of the recogniser are
    // logged and give no results; an allocation failure throws.
    virtual void analyze(Tarvo::blob_like* frame, engine_scenes& scenes, engine_tracks& tracks,
                         std::uint64_t* min_ts, std::uint64_t* max_ts, bool flush) = 0;
};

} // namespace Tarvo::Support::AnprUnit
