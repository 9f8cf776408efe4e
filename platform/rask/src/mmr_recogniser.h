// The make/model recogniser object that MmrOpen hands out (rask/mmr.h): the
// logger it reports through, its reading backend, and the texts of its
// latest reading, which callers may hold until the next call.
//
// Used by one thread at a time (its unit's worker), so nothing is locked.
// It has no operations of its own to look up; callers use RaskMMRanalyze
// and release it with ObelRls. Live ones count as kind "mmr".
#pragma once

#include "detector_recogniser.h"
#include "make_model_detector.h"

#include "rask/array.h"

#include <memory>

namespace rask_internal {

class mmr_recogniser final : public detector_recogniser<mmr_recogniser, make_model_detector> {
public:
    static const obel_class kClass;

    using detector_recogniser::detector_recogniser;

    // The reading whose texts the caller was last given.
    make_model_reading& latest() noexcept { return mLatest; }

private:
    make_model_reading mLatest;
};

} // namespace rask_internal
