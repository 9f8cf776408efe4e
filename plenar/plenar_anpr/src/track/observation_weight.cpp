// The weight of a plate reading.
#include "tarvo/support/anpr_unit/track/observation_weight.h"

#include <algorithm>
#include <cstddef>

namespace Tarvo::Support::AnprUnit {

std::uint8_t ObservationWeight(const rask_plate_info_spec& spec) noexcept
{
    // The count comes from the library; never walk past the records there are.
    const std::size_t count = std::min<std::uint64_t>(spec.char_count, RASK_RESULT_CHARS_MAX);
    if (count == 0)
        return 255;
    float product = 1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        product *= spec.chars[i].confidence;
        if (product < 0.001f)
            break;
    }
    const float weight = product * 10000.0f - 9745.0f;
    // Written so that a NaN falls to 0 as well.
    if (!(weight > 0.0f))
        return 0;
    if (weight >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(weight);
}

} // namespace Tarvo::Support::AnprUnit
