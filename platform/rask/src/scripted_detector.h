// The scripted detection backend: reports what the process-wide detection
// script (script_store.h) holds for an image's script time. With the
// relative clock, script time counts from the first image this backend was
// asked about, so each recogniser starts the script afresh.
#pragma once

#include "plate_detector.h"

namespace rask_internal {

class scripted_detector final : public plate_detector {
public:
    void detect(uint64_t ts, const rask_image& image, std::vector<plate_detection>& out) override;

private:
    bool mHasOrigin = false;
    uint64_t mOrigin = 0; // time-stamp of the first image
};

} // namespace rask_internal
