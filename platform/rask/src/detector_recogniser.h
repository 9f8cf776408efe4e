// The part the make/model and seat-belt recogniser objects have alike: the
// logger they report through and the reading backend they own. Each
// recogniser adds its class (kClass) and what it keeps between readings.
//
// Used by one thread at a time (its unit's worker), so nothing is locked.
#pragma once

#include "obel_object.h"
#include "recogniser_logger.h"

#include <memory>
#include <utility>

namespace rask_internal {

template <class Detector>
class detector_recogniser : public obel_object_s {
public:
    const rask_logger* logger() const noexcept { return mLogger; }
    Detector& detector() noexcept { return *mDetector; }

protected:
    detector_recogniser(const obel_class& cls, const rask_logger* logger, std::unique_ptr<Detector> detector)
        : obel_object_s(cls)
        , mLogger(logger)
        , mDetector(std::move(detector))
    {
    }

private:
    const rask_logger* const mLogger;
    const std::unique_ptr<Detector> mDetector;
};

} // namespace rask_internal
