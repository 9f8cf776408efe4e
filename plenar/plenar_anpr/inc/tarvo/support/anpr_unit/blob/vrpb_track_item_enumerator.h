// vrpb_track::track_item_enumerator: walks the observations of a track blob
// with a 16-bit position (65535 before the first), showing each through the
// embedded track_item view (which also knows the track's text and template
// for the plate distance). New per getItems(), ended by the caller's
// destroy(); it borrows the blob's observations and must not outlive the
// caller's reference to the blob. One thread at a time.
//
// Answers "anpr_track_item_enumerator_like", "enumerator_like",
// "destroyable_like" and "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_track_item.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

struct vrpb_track::track_item_traits {
    using enumerator_like = anpr_track_item_enumerator_like;
    using item = vrp_static;
    using position = std::uint16_t;
    using view = track_item;
    static constexpr const char* kName = "anpr_track_item_enumerator_like";
};

} // namespace Tarvo::Support::AnprUnit
