// Plate width scaling of the engine setup: the configured widths rescaled
// to the frame size the engine is built for (see plate_width.h).
#include "plate_width.h"

#include "tarvo/support/log.h"

#include <cmath>
#include <limits>

namespace Tarvo::Support::AnprUnit {
namespace {

// Truncation toward zero into 16 bits; a finite, non-negative value beyond
// the range saturates rather than being converted out of range.
std::uint16_t _T_to_u16(double value)
{
    constexpr double kMax = std::numeric_limits<std::uint16_t>::max();
    return value >= kMax ? std::numeric_limits<std::uint16_t>::max() : static_cast<std::uint16_t>(value);
}

} // namespace

plate_widths _T_scale_plate_widths(const engine_conf& conf, std::uint16_t width, std::uint16_t height)
{
    const std::uint16_t wmin = conf.width_min;
    const std::uint16_t wmax = conf.width_max;
    const std::uint16_t rw = conf.width_res_w;
    const std::uint16_t rh = conf.width_res_h;
    if (rw == width && rh == height)
        return {wmin, wmax};

    // A zero side, of the resolution or of the frame, makes a factor
    // infinite or undefined.
    const double new_min = rw == 0 ? NAN : (static_cast<double>(width) / rw) * wmin;
    const double new_max =
        rh == 0 ? NAN : (static_cast<double>(height) / (static_cast<double>(rh) * height / width)) * wmax;
    if (!std::isfinite(new_min) || !std::isfinite(new_max)) {
        TARVO_LOG_AS("Engine__Create", kLOG_WARNING,
                     "warn: plate size resolution <%u, %u> does not scale to frame <%u, %u> (using [%u, %u])", rw, rh,
                     width, height, wmin, wmax);
        return {wmin, wmax};
    }

    const plate_widths scaled{_T_to_u16(new_min), _T_to_u16(new_max)};
    TARVO_LOG_AS("Engine__Create", kLOG_WARNING, "plate size scaled from [%d, %d]  to [%d, %d]", wmin, wmax,
                 scaled.min, scaled.max);
    return scaled;
}

} // namespace Tarvo::Support::AnprUnit
