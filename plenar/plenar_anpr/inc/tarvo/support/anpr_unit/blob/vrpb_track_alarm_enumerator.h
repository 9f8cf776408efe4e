// vrpb_track::alarm_enumerator: walks the alarm names of a track blob with a
// 16-bit position (65535 before the first); each name is shown as the C
// string of the blob's own text. New per getAlarms(), ended by the caller's
// destroy(); the names are borrowed from the blob. One thread at a time.
//
// Answers "alarm_enumerator_like", "enumerator_like", "destroyable_like" and
// "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_track.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::AnprUnit {

struct vrpb_track::alarm_traits {
    using enumerator_like = alarm_enumerator_like;
    using item = std::string;
    using position = std::uint16_t;
    static constexpr const char* kName = "alarm_enumerator_like";
    static const char* present(const std::string& name) noexcept { return name.c_str(); }
};

} // namespace Tarvo::Support::AnprUnit
