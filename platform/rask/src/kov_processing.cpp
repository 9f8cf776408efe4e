/*
 * Checks the arguments of a process or flush call on a principal plate recogniser, then runs
 * detection, filtering and tracking on the applied settings and answers an ensemble of the
 * results. Both entry points first resolve the binding to a plate_recogniser. Once the ensemble
 * pointer is known to be non-null they clear it, so every later refusal leaves it null. Any
 * exception from the work becomes an out-of-memory error after the open tracks are published.
 * Processing needs applied parameters and strictly increasing time-stamps, and it records the
 * time-stamp before the work starts.
 */
#include "kov_processing.h"

#include "detection_filter.h"
#include "error_text.h"
#include "fault_points.h"
#include "image_sightings.h"
#include "plate_ensemble.h"
#include "plate_recogniser.h"

#include "rask/rask_control.h"

#include <vector>

namespace rask_internal {

namespace {

// Each name prefixes its call's error messages and is also the fault point that call checks.
constexpr char kProcessName[] = "RaskprincProcess";
constexpr char kFlushName[] = "RaskprincFlush";

// The full detection list is recorded as sightings before FilterDetections runs, so sightings also
// hold detections the filter drops.
int64_t Process(plate_recogniser& recogniser, const rask_image& image,
                const rask_ucontext* ucontext, const rask_frame_rec& frame, obel_object_s** ensemble)
{
    const kov_settings& settings = recogniser.applied();
    std::vector<plate_detection> detections;
    recogniser.detector().detect(frame.ts, image, detections);
    // Everything the image showed, read or not: the make/model and seat-belt
    // recognisers find their vehicle among these.
    RecordSightings(image, detections);
    FilterDetections(settings, image, detections);

    std::vector<result_snapshot> results;
    recogniser.tracker().process(settings, frame.ts, frame.frame_no, ucontext, detections, results);
    recogniser.publishOpenTracks();
    *ensemble = PublishEnsemble(results);
    return 0;
}

} // namespace

int64_t RaskprincProcess(obel_binding* binding, obel_error* error, rask_image* image, uint64_t reserved1,
                         uint64_t reserved2, rask_ucontext* ucontext, uint64_t reserved3, obel_object_s** ensemble,
                         const rask_frame_rec* frame)
{
    // A null result returns -kErrNotFound with no further SetError call here.
    auto* recogniser = BoundAs<plate_recogniser>(binding, error, plate_recogniser::kClass);
    if (recogniser == nullptr)
        return -kErrNotFound;
    if (ensemble == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null ensemble pointer", kProcessName);
    *ensemble = nullptr;
    if (reserved1 != 0 || reserved2 != 0 || reserved3 != 0)
        return SetError(error, kErrInvalidArgument, "%s: reserved arguments must be 0", kProcessName);
    if (image == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null image", kProcessName);
    // A zero width or height, or missing pixel data, is refused, and the message shows the size,
    // e.g. "empty image (640x0)".
    if (image->width == 0 || image->height == 0 || image->data == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: empty image (%llux%llu)", kProcessName,
                        static_cast<unsigned long long>(image->width),
                        static_cast<unsigned long long>(image->height));
    if (frame == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null frame record", kProcessName);
    if (!recogniser->isApplied())
        return SetError(error, kErrState, "%s: parameters never applied (RaskprincApplyparam)", kProcessName);
    // The fault point is checked only after every argument and state check passes, so those errors
    // are still reported when the point would fire.
    if (ShouldFail(kProcessName))
        return SetError(error, kErrInjected, "%s: refused (injected fault)", kProcessName);
    uint64_t last = 0;
    // Only a recogniser that has taken an image has a last time-stamp. Equal stamps are refused
    // too: after 1000, a stamp of 1000 fails and 1001 passes.
    if (recogniser->lastTs(last) && frame->ts <= last)
        return SetError(error, kErrRefused, "%s: time-stamp %llu is not after the last one (%llu)", kProcessName,
                        static_cast<unsigned long long>(frame->ts), static_cast<unsigned long long>(last));

    // From here the image counts as processed, even if memory runs short.
    recogniser->setLastTs(frame->ts);
    try {
        return Process(*recogniser, *image, ucontext, *frame, ensemble);
    } catch (...) {
        // The throw may have skipped the publishOpenTracks call inside Process, so it is made here
        // before reporting.
        recogniser->publishOpenTracks();
        return SetError(error, kErrNoMemory, "%s: out of memory", kProcessName);
    }
}

// Unlike processing, flush neither checks isApplied nor takes a time-stamp; it runs the tracker's
// flush on whatever settings are applied.
int64_t RaskprincFlush(obel_binding* binding, obel_error* error, uint64_t reserved, obel_object_s** ensemble)
{
    auto* recogniser = BoundAs<plate_recogniser>(binding, error, plate_recogniser::kClass);
    if (recogniser == nullptr)
        return -kErrNotFound;
    if (ensemble == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null ensemble pointer", kFlushName);
    *ensemble = nullptr;
    if (reserved != 0)
        return SetError(error, kErrInvalidArgument, "%s: reserved argument must be 0", kFlushName);
    if (ShouldFail(kFlushName))
        return SetError(error, kErrInjected, "%s: refused (injected fault)", kFlushName);
    try {
        std::vector<result_snapshot> results;
        recogniser->tracker().flush(recogniser->applied(), results);
        recogniser->publishOpenTracks();
        *ensemble = PublishEnsemble(results);
        return 0;
    } catch (...) {
        recogniser->publishOpenTracks();
        return SetError(error, kErrNoMemory, "%s: out of memory", kFlushName);
    }
}

} // namespace rask_internal

extern "C" {

RASK_API int64_t RaskControlPlateOpenTracks(obel_object_s* recogniser)
{
    using namespace rask_internal;
    // IsLive is tested first, so objectClass is only read from a registered object; a stale
    // pointer also bumps the stale-use counter.
    if (!IsLive(recogniser) || &recogniser->objectClass() != &plate_recogniser::kClass)
        return -1;
    return static_cast<const plate_recogniser*>(recogniser)->openTracks();
}

} // extern "C"
