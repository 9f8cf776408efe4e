// The process-wide detection script (rask/rask_control.h, "scripted
// detections") and the calls that edit it.
//
// The script is kept as an immutable snapshot that is replaced on every
// edit, so an image being processed reads one consistent script without
// holding any lock while it does, and edits from a test thread never disturb
// a recogniser's worker.
//
// The file named in RASK_SCRIPT is read at the first open of a plate
// recogniser (not when the library loads), so that a bad file fails the open
// with its reason, which the plate engine logs.
#pragma once

#include "plate_script.h"

#include "rask/obel.h"

#include <memory>

namespace rask_internal {

// The script as it is now (never null).
std::shared_ptr<const plate_script> CurrentScript();

// Loads the file named in RASK_SCRIPT if that has not happened yet and no
// program has set the script itself. Returns 0, or negative with
// "RASK_SCRIPT: <reason>" in `error`.
int64_t LoadEnvironmentScript(obel_error* error) noexcept;

} // namespace rask_internal
