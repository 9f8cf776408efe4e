// The process-wide detection script (rask/rask_control.h, "scripted
// detections") and the calls that edit it.
//
// The script lives under one mutex: an edit (one entry, or a whole parsed
// script swapped in) and the look-up of one image's plates each take it
// briefly, so every image sees the script either before or after an edit,
// and adding entries one by one stays cheap however long the script grows.
// Parsing and checking happen before the lock is taken.
//
// The file named in RASK_SCRIPT is read at the first open of a plate
// recogniser (not when the library loads), so that a bad file fails the open
// with its reason, which the plate engine logs.
#pragma once

#include "plate_script.h"

#include "rask/obel.h"

#include <cstdint>
#include <vector>

namespace rask_internal {

// Appends the plates of the image taken at `ts` to `out`. `origin` is the
// time-stamp of the first image of the asking recogniser, which a relative
// clock counts from. Throws std::bad_alloc.
void ScriptPlatesAt(uint64_t ts, uint64_t origin, std::vector<plate_detection>& out);

// Loads the file named in RASK_SCRIPT if that has not happened yet and no
// program has set the script itself. Returns 0, or negative with
// "RASK_SCRIPT: <reason>" in `error`.
int64_t LoadEnvironmentScript(obel_error* error) noexcept;

} // namespace rask_internal
