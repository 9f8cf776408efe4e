// Ensembles and results of the principal plate recogniser (rask/kov.h,
// "ensembles and results").
//
// After each image (and on flush) the recogniser answers an ensemble: a
// runtime object holding one result object per track, in track order. A
// result keeps a copy of its track's record as it was then and one
// reference to the track's user data, so the caller can read both until it
// releases the ensemble, whatever the recogniser does meanwhile. The
// ensemble holds the only reference to each result; releasing the ensemble
// releases them, and with them their user-data references.
//
// Fault points: "RaskensGet" and "RaskresFetchinfo" make those operations
// fail.
#pragma once

#include "obel_object.h"
#include "plate_tracker.h"

#include <vector>

namespace rask_internal {

class plate_result final : public obel_object_s {
public:
    static const obel_class kClass;

    explicit plate_result(result_snapshot snapshot) noexcept;

    const rask_result_info& info() const noexcept { return *mSnapshot.info; }

private:
    result_snapshot mSnapshot;
};

class plate_ensemble final : public obel_object_s {
public:
    static const obel_class kClass;

    plate_ensemble() noexcept;
    ~plate_ensemble() override;

    std::vector<obel_object_s*>& results() noexcept { return mResults; }

private:
    std::vector<obel_object_s*> mResults; // one reference each
};

// Publishes the ensemble of `results` (taken over) with one reference for
// the caller; null when there are none. Throws std::bad_alloc, having given
// back every reference taken.
obel_object_s* PublishEnsemble(std::vector<result_snapshot>& results);

} // namespace rask_internal
