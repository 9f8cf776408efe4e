/*
 * Reports the scripted plates for each image, with script time counted from this detector's first
 * image.
 */
#include "scripted_detector.h"

#include "script_store.h"

namespace rask_internal {

void scripted_detector::detect(uint64_t ts, const rask_image& /*image*/, std::vector<plate_detection>& out)
{
    if (!mHasOrigin) {
        mHasOrigin = true;
        mOrigin = ts;
    }
    ScriptPlatesAt(ts, mOrigin, out);
}

} // namespace rask_internal
