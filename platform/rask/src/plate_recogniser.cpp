/*
 * Gathers the recogniser's operations into the class table that lookup searches, and manages its
 * settings and track lifetime. Pending and applied settings both start from the open record; apply
 * copies pending over applied, and only then does isApplied report true. The backend is always a
 * scripted_detector.
 */
#include "plate_recogniser.h"

#include "kov_parameters.h"
#include "kov_processing.h"
#include "scripted_detector.h"

namespace rask_internal {

namespace {

template <class F>
obel_op_fn Op(F* fn)
{
    return reinterpret_cast<obel_op_fn>(fn);
}

// The operations callers look up on a recogniser (interface 0x5DD); the
// release operation is common to every object.
const obel_opstub kPlateRecogniserOps[] = {
    {Op(&RaskprincSetparam), OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_SETPARAM)},
    {Op(&RaskprincSetstrparam), OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_SETSTRPARAM)},
    {Op(&RaskprincApplyparam), OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_APPLYPARAM)},
    {Op(&RaskprincProcess), OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_PROCESS)},
    {Op(&RaskprincFlush), OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_FLUSH)},
};

} // namespace

const obel_class plate_recogniser::kClass = {"kov", kPlateRecogniserOps, std::size(kPlateRecogniserOps)};

plate_recogniser::plate_recogniser(uint64_t serial, const kov_settings& opened)
    : obel_object_s(kClass)
    , mSerial(serial)
    , mPending(opened)
    , mApplied(opened)
    , mDetector(std::make_unique<scripted_detector>())
{
}

plate_recogniser::~plate_recogniser()
{
    // Discarded with mApplied, which before any apply still holds the settings given at open.
    mTracker.discard(mApplied);
}

void plate_recogniser::apply()
{
    mApplied = mPending;
    mIsApplied = true;
}

} // namespace rask_internal
