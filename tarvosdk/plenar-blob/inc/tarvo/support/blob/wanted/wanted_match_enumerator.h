// Enumerates the matches of a wanted track blob (8-bit position).
#pragma once

#include "tarvo/support/blob/item_enumerator.h"
#include "tarvo/support/blob/wanted/wanted_match.h"
#include "tarvo/wanted_track_like.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

struct wanted_match_enumerator_traits {
    using enumerator_like = wanted_match_enumerator_like;
    using item_like = wanted_match_like;
    using item = wanted_match;
    using position = std::uint8_t;
    static constexpr const char* kName = "wanted_match_enumerator_like";
};

using wanted_match_enumerator = item_enumerator<wanted_match_enumerator_traits>;

} // namespace Tarvo::Support::Internal
