// What a face track carries: id, state, time span, and the bounding box of
// its best frame.
#pragma once

#include "tarvo/geometry.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

struct face_track_values {
    std::uint64_t id = 0;
    std::uint8_t state = 0;
    std::uint64_t minTs = 0;
    std::uint64_t maxTs = 0;
    std::uint64_t bestTs = 0;
    rect2_i16 bbox{};
};

} // namespace Tarvo::Support::Internal
