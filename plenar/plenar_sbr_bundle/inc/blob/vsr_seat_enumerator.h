// Enumerates the seats of a seat-belt track blob. The position is 16 bits
// wide with 0xFFFF standing before the first seat, so a track holds at most
// 65534 seats (Blob__CreateVsrTrack refuses more).
#pragma once

#include "blob/vsr_seat.h"
#include "tarvo/support/blob/item_enumerator.h"
#include "tarvo/vsr_track_like.h"

#include <cstdint>

namespace Tarvo::Support {

struct vsr_seat_enumerator_traits {
    using enumerator_like = vsr_seat_enumerator_like;
    using item_like = vsr_seat_like;
    using item = vsr_seat;
    using position = std::uint16_t;
    static constexpr const char* kName = "vsr_seat_enumerator_like";
};

// Answers "vsr_seat_enumerator_like", "enumerator_like", "destroyable_like"
// and "like".
using vsr_seat_enumerator = Internal::item_enumerator<vsr_seat_enumerator_traits>;

} // namespace Tarvo::Support
