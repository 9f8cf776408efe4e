// The logger object of the library's make/model and seat-belt recognisers
// (rask/array.h, _G_Rask_stderr_logger): the value a caller passes to
// MmrOpen and SbrOpen to have a recogniser report on stderr.
//
// A recogniser keeps the logger it was opened with and writes one line per
// failed analysis through it; a recogniser opened without one stays silent.
// Lines are written whole (one fprintf), so threads do not interleave them.
#pragma once

#include "rask/array.h"

namespace rask_internal {

// True for null and for the library's own logger: the values an open call
// accepts.
bool IsKnownLogger(const rask_logger* logger) noexcept;

// Writes "rask: <text>" to the logger; nothing for a null logger.
void LogLine(const rask_logger* logger, const char* text) noexcept;

} // namespace rask_internal
