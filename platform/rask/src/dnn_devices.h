// Checking the inference device records a make/model or seat-belt
// recogniser is opened on (rask/dnnconf.h).
//
// The records come from a unit's configuration, so they are checked as
// strictly as the plate recogniser's open record: every field the callers
// set must hold a value they can produce. The bits the callers leave unset
// (the high nibble of byte 12, bytes 13 to 15) are not looked at. This
// library runs every device type on the processor, so any known type can
// serve; zero records leave the choice to the library.
#pragma once

#include "rask/dnnconf.h"
#include "rask/obel.h"

#include <cstddef>
#include <cstdint>

namespace rask_internal {

// More records than any machine has devices.
constexpr size_t kDeviceRecordsMax = 64;

// Returns 0, or negative with "<call>: <reason>" in `error`, naming the
// record by its index.
int64_t CheckDeviceRecords(const char* call, const rask_dnnconf_t* engines, size_t count, obel_error* error) noexcept;

} // namespace rask_internal
