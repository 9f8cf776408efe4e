#include "scripted_detector.h"

#include "script_store.h"

namespace rask_internal {

void scripted_detector::detect(uint64_t ts, const rask_image& /*image*/, std::vector<plate_detection>& out)
{
    if (!mHasOrigin) {
        mHasOrigin = true;
        mOrigin = ts;
    }
    const std::shared_ptr<const plate_script> script = CurrentScript();
    if (script->clock == script_clock::absolute)
        script->platesAt(ts, out);
    else if (ts >= mOrigin)
        script->platesAt(ts - mOrigin, out);
}

} // namespace rask_internal
