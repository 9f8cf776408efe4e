// The processing operations of the principal plate recogniser (rask/kov.h):
// RaskprincProcess, which hands the recogniser one image, and the flush
// operation, which ends every open track. Both answer an ensemble of the
// current results (plate_ensemble.h).
//
// Processing an image: the detection backend reports the plates it finds
// for the image's time-stamp, the recogniser keeps those that pass its
// limits (detection_filter.h) and tracks them (plate_tracker.h), calling the
// caller's callbacks and user-data functions on the calling thread. What
// the backend reported is recorded with the image (image_sightings.h).
//
// Fault points: "RaskprincProcess" and "RaskprincFlush". A failed call
// changes nothing: no callback runs and no track moves on.
#pragma once

#include "rask/kov.h"
#include "rask/obel.h"

#include <cstdint>

namespace rask_internal {

int64_t RaskprincProcess(obel_binding* binding, obel_error* error, rask_image* image, uint64_t reserved1,
                         uint64_t reserved2, rask_ucontext* ucontext, uint64_t reserved3, obel_object_s** ensemble,
                         const rask_frame_rec* frame);

int64_t RaskprincFlush(obel_binding* binding, obel_error* error, uint64_t reserved, obel_object_s** ensemble);

} // namespace rask_internal
