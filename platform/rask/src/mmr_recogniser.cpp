// The make/model recogniser class and RaskMMRanalyze.
//
// An analysis checks everything it is handed before asking the backend, so
// a refused call leaves the caller's records and the texts of the previous
// reading as they were. The threshold is the recogniser's, not the
// backend's: an attribute read with less confidence comes back without its
// text but with the confidence it was read with; one not read at all comes
// back without text and with confidence 0.
//
// Fault point: "RaskMMRanalyze".
#include "mmr_recogniser.h"

#include "analysis_call.h"

#include "rask/mmr.h"

namespace rask_internal {

const obel_class mmr_recogniser::kClass = {"mmr", nullptr, 0};

namespace {

constexpr char kAnalyzeName[] = "RaskMMRanalyze";

void Report(const attribute_reading& reading, double threshold, rask_mmr_attr& out)
{
    const bool passes = reading.found && reading.confidence >= threshold;
    out.text = passes ? reading.text.c_str() : nullptr;
    out.confidence = reading.found ? reading.confidence : 0.0f;
}

int64_t Analyze(mmr_recogniser& recogniser, const rask_Array_t* vehicle, rask_mmr_attr* make, rask_mmr_attr* model,
                rask_mmr_attr* vehicleClass, obel_error* error, double threshold)
{
    if (make == nullptr || model == nullptr || vehicleClass == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null result record", kAnalyzeName);
    if (!(threshold >= 0.0 && threshold <= 1.0))
        return SetError(error, kErrRefused, "%s: threshold %g outside 0..1", kAnalyzeName, threshold);
    plane_view region;
    if (const int64_t refused = TakePlane(kAnalyzeName, "vehicle region", vehicle, region, error))
        return refused;

    make_model_reading reading;
    recogniser.detector().read(region, reading);
    // The previous texts stay valid until here.
    make_model_reading& kept = recogniser.latest();
    kept = std::move(reading);
    Report(kept.make, threshold, *make);
    Report(kept.model, threshold, *model);
    Report(kept.vehicleClass, threshold, *vehicleClass);
    return 0;
}

} // namespace

} // namespace rask_internal

extern "C" {

RASK_API int64_t RaskMMRanalyze(obel_object_s* mmr, const rask_Array_t* vehicle, rask_mmr_attr* make,
                                rask_mmr_attr* model, rask_mmr_attr* vehicle_class, obel_error* error,
                                double threshold)
{
    using namespace rask_internal;
    return RunAnalysis<mmr_recogniser>(kAnalyzeName, mmr, error, [&](mmr_recogniser& recogniser, obel_error* record) {
        return Analyze(recogniser, vehicle, make, model, vehicle_class, record, threshold);
    });
}

} // extern "C"
