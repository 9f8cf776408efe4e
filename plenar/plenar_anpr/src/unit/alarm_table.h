// alarm_table: the pending alarms of an ANPR unit - named time windows that
// finished plate tracks are matched against.
//
// An alarm opens a window at its arrival time: [begin_ts, end_ts) with
// end_ts = begin_ts + postprocess, and expires once a reference time passes
// expire_ts = end_ts + kExpiryDelay. The text is the alarm's identity and is
// not parsed: a repeated text restarts its window at the repeat's arrival.
// Entries are ordered by text, byte-wise.
//
// A plain value owned by the unit and used by its worker thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace Tarvo::Support::AnprUnit {

// All times in microseconds since the Unix epoch.
struct alarm {
    std::uint64_t begin_ts = 0;
    std::uint64_t end_ts = 0;
    std::uint64_t expire_ts = 0;

    friend bool operator==(const alarm&, const alarm&) = default;
};

class alarm_table {
public:
    using entries_type = std::map<std::string, alarm, std::less<>>;

    // How long after its window an alarm stays in the table.
    static constexpr std::uint64_t kExpiryDelay = 5000000;

    // The window of an alarm arriving at `arrival_ts`.
    static alarm windowOf(std::uint64_t arrival_ts, std::uint64_t postprocess) noexcept;

    // Enters `text` with the window `a`, or overwrites the window of a text
    // already pending. True when the text is new.
    bool put(const std::string& text, const alarm& a);

    // Texts of the alarms whose expire_ts is smaller than `reference_ts`, in
    // text order.
    std::set<std::string> expiredBefore(std::uint64_t reference_ts) const;

    void erase(const std::string& text) { mEntries.erase(text); }

    const entries_type& entries() const noexcept { return mEntries; }
    bool empty() const noexcept { return mEntries.empty(); }
    std::size_t size() const noexcept { return mEntries.size(); }

private:
    entries_type mEntries;
};

} // namespace Tarvo::Support::AnprUnit
