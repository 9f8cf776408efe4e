// vrp_static: one observation of a plate in one frame, as the tracking
// callbacks record it - where the plate was, what was read and how sure the
// reading was.
//
// A plain value, copied bytewise; lists of observations are vectors kept in
// ascending time order. The text is always zero-terminated within its 16
// characters (the recording side makes sure), so it can be handed out as a
// wide C string.
#pragma once

#include "tarvo/geometry.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Tarvo::Support::AnprUnit {

struct vrp_static {
    static constexpr std::size_t kTextLength = 16; // characters, terminator included

    // Time stamp of the frame the plate was seen in, microseconds.
    std::uint64_t ts;
    // The recogniser's track identifier.
    std::uint64_t id;
    // Plate template code; its top 12 bits are the ISO 3166 numeric country
    // code. (Named template_code: `template` is a C++ keyword.)
    std::uint32_t template_code;
    Tarvo::quad2_i16 quad;
    // Four zeros: no vehicle was found around the plate.
    Tarvo::rect2_i16 car_rect;
    wchar_t text[kTextLength];
    // Reading confidence 0..255.
    std::uint8_t weight;
};

static_assert(std::is_trivially_copyable_v<vrp_static>);

} // namespace Tarvo::Support::AnprUnit
