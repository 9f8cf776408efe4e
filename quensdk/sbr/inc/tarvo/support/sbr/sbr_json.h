// Reading the seat-belt unit's configuration text:
//
//   {
//     "contrast": {"clahe": {"clip-limit": 2.0, "grid-size": [8, 8]}},
//     "engines": [ {"dev-type": "CPU", "dev-order": 0, "caps-count": 1, "flags": []} ],
//     "limits": {"min-conf": 50}
//   }
//
// "contrast" is optional (absent: no equalisation); when present it must
// hold "clahe", whose "clip-limit" (any number, default 10.0) and
// "grid-size" (two integers 1-255, default [8, 8]) are optional. "engines"
// is required and may be empty; its device records follow
// tarvo/support/dnn/dnn_json.h. "limits"/"min-conf" is a required integer
// 0-100 in percent. Members not listed are ignored.
//
// Every fault is logged at level 1 in the "param #/" form and rejects the
// whole text. Any thread; no state.
#pragma once

#include "tarvo/support/jnode.h"
#include "tarvo/support/sbr/sbr_conf.h"

namespace Tarvo::Support::SbrBundle {

// True when the whole text is valid; `conf` is then complete. False after
// the lines naming the first fault (a null text or one that is not JSON
// included); `conf` may then hold part of the data. Throws only
// std::bad_alloc.
bool Json__UnpackConf(detector_conf* conf, const char* text);

// Reads the "contrast" object: its "clahe" member into `out`, enabled.
// False after a level 1 line; `out` may then hold part of the data.
bool _T_unpack_contrast(const jnode_map& contrast, clahe_conf& out);

} // namespace Tarvo::Support::SbrBundle
