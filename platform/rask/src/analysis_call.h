// The frame of every analysis call of the make/model and seat-belt
// recognisers: find the live recogniser of the expected class, run the
// analysis, turn an exception into an error, and report a failure both in
// the caller's error record and through the logger the recogniser was
// opened with (recogniser_logger.h), which gets the text even when the
// caller passed no record.
#pragma once

#include "array_check.h"
#include "error_text.h"
#include "fault_points.h"
#include "obel_object.h"
#include "recogniser_logger.h"

namespace rask_internal {

// Calls `analysis(recogniser, record)` on the live recogniser `object` of
// class T; `record` is where the analysis reports a failure.
template <class T, class F>
int64_t RunAnalysis(const char* call, obel_object_s* object, obel_error* error, F&& analysis) noexcept
{
    if (object == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null recogniser", call);
    char text[OBEL_ERROR_TEXT_SIZE] = "";
    obel_error local{0, 0, sizeof text, text};
    const obel_binding binding{object, nullptr};
    T* recogniser = BoundAs<T>(&binding, &local, T::kClass);
    if (recogniser == nullptr)
        return SetError(error, static_cast<error_code>(local.code), "%s: %s", call, text);
    int64_t result = 0;
    try {
        result = analysis(*recogniser, &local);
    } catch (...) {
        result = SetError(&local, kErrNoMemory, "%s: out of memory", call);
    }
    if (result < 0) {
        SetError(error, static_cast<error_code>(local.code), "%s", text);
        LogLine(recogniser->logger(), text);
    }
    return result;
}

// Reads the plane `array` an analysis is handed (named `what` in the text)
// into `plane`, then passes the call's fault point: a failure status after
// filling `error`, or 0 to go on.
inline int64_t TakePlane(const char* call, const char* what, const rask_Array_t* array, plane_view& plane,
                         obel_error* error) noexcept
{
    if (const char* why = ReadPlane(array, plane))
        return SetError(error, kErrInvalidArgument, "%s: %s: %s", call, what, why);
    if (ShouldFail(call))
        return SetError(error, kErrInjected, "%s: refused (injected fault)", call);
    return 0;
}

} // namespace rask_internal
