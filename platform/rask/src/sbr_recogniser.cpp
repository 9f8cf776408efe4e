// The seat-belt recogniser class and RaskSBRanalyze.
//
// An analysis checks everything it is handed before asking the backend; the
// seat records are written only when a windscreen was found, so a caller
// never reads seats of an earlier vehicle as this one's.
//
// Fault point: "RaskSBRanalyze".
#include "sbr_recogniser.h"

#include "analysis_call.h"

#include "rask/sbr.h"

namespace rask_internal {

const obel_class sbr_recogniser::kClass = {"sbr", nullptr, 0};

namespace {

constexpr char kAnalyzeName[] = "RaskSBRanalyze";

int64_t Analyze(sbr_recogniser& recogniser, const rask_Array_t* region, rask_sbr_seat_t* left, rask_sbr_seat_t* right,
                obel_error* error)
{
    if (left == nullptr || right == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null seat record", kAnalyzeName);
    plane_view plane;
    if (const int64_t refused = TakePlane(kAnalyzeName, "region", region, plane, error))
        return refused;

    seat_belt_reading reading;
    recogniser.detector().read(plane, reading);
    if (!reading.windscreen)
        return 0;
    *left = reading.left;
    *right = reading.right;
    return 1;
}

} // namespace

} // namespace rask_internal

extern "C" {

RASK_API int64_t RaskSBRanalyze(obel_object_s* sbr, const rask_Array_t* region, rask_sbr_seat_t* left,
                                rask_sbr_seat_t* right, obel_error* error)
{
    using namespace rask_internal;
    return RunAnalysis<sbr_recogniser>(kAnalyzeName, sbr, error, [&](sbr_recogniser& recogniser, obel_error* record) {
        return Analyze(recogniser, region, left, right, record);
    });
}

} // extern "C"
