// The seat-belt unit's configuration, read from its JSON text by
// Json__UnpackConf (sbr_json.h): the minimum confidence a seat needs to be
// reported, the inference devices of the recogniser and the contrast
// equalisation (CLAHE) of the vehicle region before it is analysed.
//
// Plain values, copied freely. The detector (sbr_detector.h) takes the
// devices and the contrast settings once, when it is built; the unit keeps
// the whole record and reads only min_conf per track.
#pragma once

#include "rask/dnnconf.h"

#include <cstdint>
#include <vector>

namespace Tarvo::Support::SbrBundle {

struct clahe_conf {
    double clip_limit = 10.0;
    std::uint32_t grid_w = 8; // tiles across ("grid-size"[0])
    std::uint32_t grid_h = 8; // tiles down ("grid-size"[1])
    bool enabled = false;     // false: the region is analysed as it is
};

struct detector_conf {
    double min_conf = 0;                 // "limits"/"min-conf" / 100
    std::vector<rask_dnnconf_t> engines; // in array order; may be empty
    clahe_conf clahe;
};

} // namespace Tarvo::Support::SbrBundle
