// The seat-belt recogniser object that SbrOpen hands out (rask/sbr.h): the
// logger it reports through and its backend.
//
// Used by one thread at a time (its unit's worker), so nothing is locked.
// It has no operations of its own to look up; callers use RaskSBRanalyze
// and release it with ObelRls. Live ones count as kind "sbr".
#pragma once

#include "detector_recogniser.h"
#include "seat_belt_detector.h"

#include "rask/array.h"

#include <memory>

namespace rask_internal {

class sbr_recogniser final : public detector_recogniser<sbr_recogniser, seat_belt_detector> {
public:
    static const obel_class kClass;

    using detector_recogniser::detector_recogniser;
};

} // namespace rask_internal
