// The pending alarms of an ANPR unit: their windows and expiry (see
// alarm_table.h).
#include "alarm_table.h"

namespace Tarvo::Support::AnprUnit {

// Example: arrival 1,000,000 and postprocess 2,000,000 give end_ts 3,000,000 and expire_ts
// 8,000,000. The sums are unsigned and wrap on overflow.
alarm alarm_table::windowOf(std::uint64_t arrival_ts, std::uint64_t postprocess) noexcept
{
    alarm a;
    a.begin_ts = arrival_ts;
    a.end_ts = a.begin_ts + postprocess;
    a.expire_ts = a.end_ts + kExpiryDelay;
    return a;
}

bool alarm_table::put(const std::string& text, const alarm& a)
{
    // try_emplace inserts only an absent text. A repeat overwrites the window in place, so the map
    // keeps one entry per text.
    const auto [it, inserted] = mEntries.try_emplace(text, a);
    if (!inserted)
        it->second = a;
    return inserted;
}

std::set<std::string> alarm_table::expiredBefore(std::uint64_t reference_ts) const
{
    std::set<std::string> expired;
    for (const auto& [text, a] : mEntries) {
        // The comparison is strict: an alarm whose expire_ts equals reference_ts is kept.
        if (a.expire_ts < reference_ts)
            expired.insert(text);
    }
    return expired;
}

} // namespace Tarvo::Support::AnprUnit
