#include "plate_analysis.h"

namespace Tarvo::Support::AnprUnit {

void Engine__Analyze(engine_like& engine, blob_like* frame, analysed_scenes& scenes, analysed_tracks& tracks,
                     std::uint64_t* min_ts, std::uint64_t* max_ts, bool flush)
{
    // The adapter cannot analyse yet (see plate_analysis.h): no scene, no
    // track, and the span stays as the caller preset it.
    static_cast<void>(engine);
    static_cast<void>(frame);
    static_cast<void>(scenes);
    static_cast<void>(tracks);
    static_cast<void>(min_ts);
    static_cast<void>(max_ts);
    static_cast<void>(flush);
}

} // namespace Tarvo::Support::AnprUnit
