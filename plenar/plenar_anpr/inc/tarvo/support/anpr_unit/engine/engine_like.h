// engine_like: an ANPR unit's plate engine adapter, as its owner sees it.
//
// The unit owns exactly one adapter at a time (made by Engine__Create for
// its configuration and frame size) and deletes it through this class when
// the configuration or the frame size changes, or when the unit ends. An
// adapter is used by one thread at a time, its unit's worker.
#pragma once

#include "tarvo/support/anpr_unit/engine/engine_scene.h"
#include "tarvo/support/anpr_unit/engine/frame_view.h"

#include <cstdint>
#include <optional>

namespace Tarvo::Support::AnprUnit {

// The time span of the observations of the results one call met, µs.
struct observed_span {
    std::uint64_t first;
    std::uint64_t last;
};

// What one analysis or flush gives its caller, who owns all of it.
struct engine_results {
    engine_scenes scenes; // the scenes the call could complete
    engine_tracks tracks; // the tracks that started or ended
    std::optional<observed_span> span; // none when the call met no result
};

class engine_like {
public:
    virtual ~engine_like() = default;

    // Hands the frame (borrowed for the call) to the recogniser. A frame not
    // newer than the last one is skipped, as is one without a recogniser
    // image. Failures of the recogniser are logged and give no results; an
    // allocation failure throws.
    virtual engine_results analyze(const frame_view& frame) = 0;

    // Makes the recogniser end every open track and reports them; `frame` is
    // the frame last analysed, held back for its scene like any other.
    virtual engine_results flush(const frame_view& frame) = 0;
};

} // namespace Tarvo::Support::AnprUnit
