// The journal of every principal plate recogniser: its open record and each
// parameter call it received (rask/rask_control.h, "plate recogniser
// journal"). Tests read it to see exactly what a plate engine asked of the
// library.
//
// The journal is process-wide and outlives the recognisers; it keeps the
// latest kJournalsKept of them. All functions may be called from any thread.
#pragma once

#include "rask/kov.h"
#include "rask/rask_control.h"

#include <cstddef>
#include <cstdint>

namespace rask_internal {

constexpr size_t kJournalsKept = 64;

// Starts the journal of a recogniser being opened with `params` and returns
// its serial number. Throws std::bad_alloc.
uint64_t JournalOpen(const kovprinc_open_params& params);

// Appends `call` to the journal of recogniser `serial` (dropped when that
// journal is no longer kept or memory is short).
void JournalCall(uint64_t serial, const rask_param_call& call) noexcept;

} // namespace rask_internal
