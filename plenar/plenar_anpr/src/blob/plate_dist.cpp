// The plate distance between one reading and its track's reading.
#include "tarvo/support/anpr_unit/blob/plate_dist.h"

#include <cstddef>
#include <string_view>

namespace Tarvo::Support::AnprUnit {
namespace {

// Score of one alignment of the shorter text against the longer at `offset`.
// `observedIsLonger` tells which text each character comes from: a '*' of
// the track's (an unread character) half-matches anything the reading has.
int _T_score(std::wstring_view longer, std::wstring_view shorter, std::size_t offset, bool observedIsLonger) noexcept
{
    int score = 0;
    for (std::size_t j = 0; j < shorter.size(); ++j) {
        const wchar_t fromLonger = longer[offset + j];
        const wchar_t fromShorter = shorter[j];
        const wchar_t track = observedIsLonger ? fromShorter : fromLonger;
        if (fromLonger == fromShorter)
            score += 2;
        else if (track == L'*')
            score += 1;
    }
    return score;
}

} // namespace

int PlateDist(const wchar_t* observed, std::uint32_t observedTemplate, const wchar_t* track,
              std::uint32_t trackTemplate) noexcept
{
    const std::wstring_view o = observed != nullptr ? std::wstring_view(observed) : std::wstring_view();
    const std::wstring_view t = track != nullptr ? std::wstring_view(track) : std::wstring_view();
    if (o.empty() && t.empty())
        return 0;
    const bool observedIsLonger = o.size() >= t.size();
    const std::wstring_view longer = observedIsLonger ? o : t;
    const std::wstring_view shorter = observedIsLonger ? t : o;
    int best = 0;
    for (std::size_t offset = 0; offset + shorter.size() <= longer.size(); ++offset) {
        const int score = _T_score(longer, shorter, offset, observedIsLonger);
        if (score > best)
            best = score;
    }
    const double m = static_cast<double>(longer.size());
    double v = ((best / (2 * m)) * 100 + (observedTemplate == trackTemplate ? 128 : 0)) / 228 * 100 - 1;
    // An empty text has neither a first nor a last character to agree on.
    if (o.empty() || t.empty() || o.front() != t.front() || o.back() != t.back())
        v -= 1;
    return v > 0 ? static_cast<int>(v) : 0;
}

} // namespace Tarvo::Support::AnprUnit
