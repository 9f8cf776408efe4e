// Merging one observation list into another (both in ascending time order).
//
//   - `src` empty: nothing to do;
//   - `dst` empty: the lists are exchanged;
//   - `src` starts at the time stamp `dst` ends at: that observation of
//     `dst` is replaced by the first of `src` when the latter is weighted
//     higher (on equal weight `dst` keeps its own), the rest of `src` is
//     appended;
//   - `src` starts after `dst` ends: `src` is appended; a single observation
//     first takes the track identifier of the last one of `dst`, because the
//     recogniser gives a lone re-sighting an identifier of its own;
//   - otherwise the lists overlap in time: refused (false, both unchanged)
//     unless `allow_unordered`, in which case `src` is appended and `dst` is
//     sorted by time stamp (equal time stamps may change their order).
// Whenever it merged, `src` is left empty. An allocation failure throws
// std::bad_alloc and leaves the lists as far as the merge got.
#pragma once

#include "tarvo/support/anpr_unit/track/vrp_static.h"

#include <vector>

namespace Tarvo::Support::AnprUnit {

bool _T_try_merge_tracks(std::vector<vrp_static>& dst, std::vector<vrp_static>& src, bool allow_unordered);

} // namespace Tarvo::Support::AnprUnit
