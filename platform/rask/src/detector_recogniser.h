// The part the make/model and seat-belt recogniser objects have alike: the
// logger they report through and the reading backend they own. Each
// recogniser (Self) names its class in Self::kClass, takes this constructor
// and adds what it keeps between readings.
//
// Used by one thread at a time (its unit's worker), so nothing is locked.
#pragma once

#include "obel_object.h"
#include "recogniser_logger.h"

#include <memory>
#include <utility>

namespace rask_internal {

template <class Self, class Detector>
class detector_recogniser : public obel_object_s {
public:
    detector_recogniser(const rask_logger* logger, std::unique_ptr<Detector> detector)
        : obel_object_s(Self::kClass)
        , mLogger(logger)
        , mDetector(std::move(detector))
    {
    }

    const rask_logger* logger() const noexcept { return mLogger; }
    Detector& detector() noexcept { return *mDetector; }

private:
    const rask_logger* const mLogger;
    const std::unique_ptr<Detector> mDetector;
};

} // namespace rask_internal
