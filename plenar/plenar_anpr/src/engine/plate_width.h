// Plate width scaling of the engine setup: the configured smallest and
// largest plate widths are given at a resolution of their own and rescaled
// to the frame size the engine is built for.
#pragma once

#include "tarvo/support/anpr_unit/engine_conf.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

struct plate_widths {
    std::uint16_t min;
    std::uint16_t max;
};

// Unchanged when the resolution is the frame size. Otherwise, truncated:
// min x width / res_w and max x width / res_h (the largest width follows the
// frame width over the resolution height); level 2 "plate size scaled from
// ..." names both pairs. A resolution with a zero side cannot be scaled
// from: the widths stay as configured, with a level 2 warning. Results
// beyond 16 bits saturate at 65535. Logs as "Engine__Create".
plate_widths _T_scale_plate_widths(const engine_conf& conf, std::uint16_t width, std::uint16_t height);

} // namespace Tarvo::Support::AnprUnit
