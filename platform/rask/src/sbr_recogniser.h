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

class sbr_recogniser final : public detector_recogniser<seat_belt_detector> {
public:
    static const obel_class kClass;

    sbr_recogniser(const rask_logger* logger, std::unique_ptr<seat_belt_detector> detector);
};

} // namespace rask_internal
