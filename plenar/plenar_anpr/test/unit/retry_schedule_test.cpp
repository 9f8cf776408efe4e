// When the unit asks its media server again after getting no working source.
#include "../../src/unit/retry_schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using Tarvo::Support::AnprUnit::retry_schedule;
using std::chrono::milliseconds;

TEST(RetrySchedule, FailuresInARowDoubleTheWaitUpToTheCap)
{
    retry_schedule s;
    const auto t0 = retry_schedule::clock::time_point{} + std::chrono::hours(1);
    EXPECT_TRUE(s.due(t0)) << "the first attempt needs no wait";

    std::vector<long> waits;
    for (int i = 0; i < 8; ++i)
        waits.push_back(static_cast<long>(s.failed(t0).count()));
    // Each failure doubles the wait, starting at 100 ms. 1600 doubled would be 3200, so the wait
    // is capped at 3000 and stays there.
    EXPECT_EQ(waits, (std::vector<long>{100, 200, 400, 800, 1600, 3000, 3000, 3000}));
}

TEST(RetrySchedule, TheNextAttemptIsDueOnceItsWaitHasPassed)
{
    retry_schedule s;
    const auto t0 = retry_schedule::clock::now();
    s.failed(t0);
    ASSERT_TRUE(s.nextAttempt().has_value());
    // The next attempt is the failure time plus the wait. due is inclusive, so it turns true at
    // exactly 100 ms and not at 99.
    EXPECT_EQ(*s.nextAttempt(), t0 + milliseconds(100));
    EXPECT_FALSE(s.due(t0 + milliseconds(99)));
    EXPECT_TRUE(s.due(t0 + milliseconds(100)));
}

TEST(RetrySchedule, AStartedSourceResetsTheWait)
{
    retry_schedule s;
    const auto t0 = retry_schedule::clock::now();
    s.failed(t0);
    s.failed(t0);
    // succeeded clears the failure streak, so the next failure waits 100 ms again.
    s.succeeded();
    EXPECT_TRUE(s.due(t0));
    EXPECT_EQ(s.failed(t0), milliseconds(100));
}

TEST(RetrySchedule, ASourceThatRanIsReplacedAtOnceWithoutForgettingEarlierFailures)
{
    retry_schedule s;
    const auto t0 = retry_schedule::clock::now();
    s.failed(t0);
    // immediate makes an attempt due now and clears nextAttempt but keeps the streak, so the next
    // failure waits 200 ms, not 100.
    s.immediate();
    EXPECT_TRUE(s.due(t0));
    EXPECT_FALSE(s.nextAttempt().has_value());
    EXPECT_EQ(s.failed(t0), milliseconds(200));
}

} // namespace
