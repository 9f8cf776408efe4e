/*
 * Validates device records one at a time, field by field, stopping at the first bad value and
 * returning SetError's negated code with the record's index in the text; when every record passes
 * it returns 0.
 */
#include "dnn_devices.h"

#include "error_text.h"

namespace rask_internal {

namespace {

// Fails the build if the record layout changes size.
static_assert(sizeof(rask_dnnconf_t) == 20, "device records are 20 bytes");

bool KnownMode(uint32_t mode)
{
    return mode == RaskDNN_MODE_DEFAULT || mode == RaskDNN_MODE_ON;
}

} // namespace

int64_t CheckDeviceRecords(const char* call, const rask_dnnconf_t* engines, size_t count, obel_error* error) noexcept
{
    // The count is checked before the pointer, so too many records are refused even with a null
    // array, while a null array with zero records passes.
    if (count > kDeviceRecordsMax)
        return SetError(error, kErrRefused, "%s: %zu device records, at most %zu", call, count, kDeviceRecordsMax);
    if (engines == nullptr && count != 0)
        return SetError(error, kErrInvalidArgument, "%s: null device array with %zu records", call, count);
    for (size_t i = 0; i < count; ++i) {
        const rask_dnnconf_t& d = engines[i];
        // Any type above the last known enumerator is refused.
        if (d.dev_type > RaskDNN_DEV_INTEL_VPU_HDDL)
            return SetError(error, kErrRefused, "%s: device %zu: unknown device type %u", call, i, d.dev_type);
        if (d.caps_count <= 0)
            return SetError(error, kErrRefused, "%s: device %zu: caps_count %d, expected above 0", call, i,
                            d.caps_count);
        if (!KnownMode(d.fp16))
            return SetError(error, kErrRefused, "%s: device %zu: half-precision mode %u, expected 1 or 3", call, i,
                            static_cast<unsigned>(d.fp16));
        if (!KnownMode(d.int8))
            return SetError(error, kErrRefused, "%s: device %zu: 8-bit integer mode %u, expected 1 or 3", call, i,
                            static_cast<unsigned>(d.int8));
        if (d.enabled != 1)
            return SetError(error, kErrRefused, "%s: device %zu: enabled is %u, expected 1", call, i, d.enabled);
    }
    return 0;
}

} // namespace rask_internal
