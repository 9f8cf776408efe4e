// Merging observation lists.
#include "tarvo/support/anpr_unit/track/try_merge_tracks.h"

#include <algorithm>
#include <iterator>

namespace Tarvo::Support::AnprUnit {

// Appends the observations of src to dst and leaves src empty. It returns false only when src
// begins before dst ends and unordered merging is not allowed; in that case both lists stay
// untouched.
bool _T_try_merge_tracks(std::vector<vrp_static>& dst, std::vector<vrp_static>& src, bool allow_unordered)
{
    // Merging a list into itself would read what it writes.
    if (src.empty() || &src == &dst)
        return true;
    // An empty dst takes over src's storage by swap, which also leaves src empty.
    if (dst.empty()) {
        dst.swap(src);
        return true;
    }
    // A shared timestamp at the join counts as one observation, and the heavier one of the pair is
    // kept. For example, dst times 10,20 and src times 20,30 give 10,20,30.
    if (src.front().ts == dst.back().ts) {
        dst.reserve(dst.size() + src.size() - 1);
        if (src.front().weight > dst.back().weight)
            dst.back() = src.front();
        dst.insert(dst.end(), std::next(src.begin()), src.end());
    } else if (dst.back().ts < src.front().ts) {
        dst.reserve(dst.size() + src.size());
        // A lone observation that follows takes the track id of dst's last observation.
        if (src.size() == 1)
            src.front().id = dst.back().id;
        dst.insert(dst.end(), src.begin(), src.end());
    } else {
        if (!allow_unordered)
            return false;
        dst.insert(dst.end(), src.begin(), src.end());
        // std::sort is not stable, so observations with equal timestamps may end up in any order.
        std::sort(dst.begin(), dst.end(), [](const vrp_static& l, const vrp_static& r) { return l.ts < r.ts; });
    }
    // src is cleared on every path that returns true after moving data.
    src.clear();
    return true;
}

} // namespace Tarvo::Support::AnprUnit
