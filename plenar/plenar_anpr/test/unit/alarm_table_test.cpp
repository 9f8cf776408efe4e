// Alarm windows: their arithmetic, repeats and expiry.
#include "../../src/unit/alarm_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Tarvo::Support::AnprUnit::alarm;
using Tarvo::Support::AnprUnit::alarm_table;

constexpr std::uint64_t T = 1700000000000000; // microseconds since the epoch

TEST(AlarmTable, AWindowFollowsTheArrivalByPostprocessAndExpiresFiveSecondsLater)
{
    // windowOf(arrival, postprocess) sets begin to the arrival, end to arrival plus postprocess,
    // and expiry to end plus 5,000,000 µs: here T, T+1,000,000 and T+6,000,000.
    const alarm a = alarm_table::windowOf(T, 1000000);
    EXPECT_EQ(a.begin_ts, T);
    EXPECT_EQ(a.end_ts, T + 1000000);
    EXPECT_EQ(a.expire_ts, T + 6000000);

    alarm_table table;
    table.put("A", a);
    // The expiry test is strict: an alarm whose expire_ts equals the reference is not yet expired.
    EXPECT_TRUE(table.expiredBefore(T + 6000000).empty()) << "expiry needs a later reference";
    EXPECT_EQ(table.expiredBefore(T + 6000001), (std::set<std::string>{"A"}));
}

TEST(AlarmTable, ARepeatedTextRestartsItsWindowAndIsNotNew)
{
    alarm_table table;
    EXPECT_TRUE(table.put("A", alarm_table::windowOf(T, 1000000)));
    // put returns true only for a text not yet held. A repeat replaces the old window with the new
    // one and adds no entry.
    EXPECT_FALSE(table.put("A", alarm_table::windowOf(T + 3000000, 1000000)));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.entries().at("A"), alarm_table::windowOf(T + 3000000, 1000000));
}

TEST(AlarmTable, ExpiredTextsComeInTextOrderAndOnlyThoseExpired)
{
    alarm_table table;
    table.put("zeta", alarm_table::windowOf(T, 1000000));
    table.put("alpha", alarm_table::windowOf(T, 1000000));
    table.put("late", alarm_table::windowOf(T + 10000000, 1000000));
    // The two alarms at T expire at T+6,000,000 and so are reported. "late" expires at
    // T+16,000,000 and stays. The result is a std::set, so it comes in text order.
    const std::set<std::string> expired = table.expiredBefore(T + 7000000);
    EXPECT_EQ(expired, (std::set<std::string>{"alpha", "zeta"}));

    for (const auto& text : expired)
        table.erase(text);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_FALSE(table.empty());
}

TEST(AlarmTable, TextsAreComparedByteWise)
{
    alarm_table table;
    table.put("b", alarm_table::windowOf(T, 1000000));
    table.put("B", alarm_table::windowOf(T, 1000000));
    table.put("a", alarm_table::windowOf(T, 1000000));
    std::string order;
    for (const auto& entry : table.entries())
        order += entry.first;
    // Entries iterate in byte order, and uppercase 'B' sorts before lowercase 'a' in ASCII.
    EXPECT_EQ(order, "Bab");
}

} // namespace
