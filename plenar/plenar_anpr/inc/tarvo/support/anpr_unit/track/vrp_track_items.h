// vrp_track_items: the two observation lists of a plate track. The primary
// list holds the track's own observations; the secondary list those taken
// over from tracks merged into it while their time spans overlapped. Both
// are kept in ascending time order.
#pragma once

#include "tarvo/support/anpr_unit/track/vrp_static.h"

#include <vector>

namespace Tarvo::Support::AnprUnit {

struct vrp_track_items {
    std::vector<vrp_static> primary;
    std::vector<vrp_static> secondary;
};

} // namespace Tarvo::Support::AnprUnit
