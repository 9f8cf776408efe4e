// The make/model unit's configuration: the inference devices its recogniser
// may use and three minimum confidences, read once when the unit is created.
//
//   {
//     "engines": [ {"dev-type": "CPU", "dev-order": 0, "caps-count": 1, "flags": []} ],
//     "limits": {"min-make-conf": 50, "min-model-conf": 50, "min-class-conf": 50}
//   }
//
// Every member is required; "engines" may be empty (the library chooses).
// The limits are integers 0-100, in percent, stored as fractions. Members not
// listed are ignored. Devices follow tarvo/support/dnn/dnn_json.h.
#pragma once

#include "rask/dnnconf.h"

#include <vector>

namespace Tarvo::Support::Mmr {

struct unit_conf {
    double min_make_conf = 0;  // "min-make-conf" / 100
    double min_model_conf = 0; // "min-model-conf" / 100
    double min_class_conf = 0; // "min-class-conf" / 100
    std::vector<rask_dnnconf_t> engines; // in array order
};

// True when the whole text is valid; `conf` is then complete. False after
// level 1 lines "fail: param ..." naming the first fault (a null text or one
// that is not JSON included); `conf` may then hold part of the data. Throws
// only std::bad_alloc.
bool Json__UnpackConf(unit_conf* conf, const char* text);

} // namespace Tarvo::Support::Mmr
