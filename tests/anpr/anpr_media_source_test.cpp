// The ANPR unit and its live media source: replacing sources that fail or
// end, a media server that has no source to give, hang-ups, shutdown while
// a source is starting, and notices that must not be lost to a full queue.
#include "anpr_plugin_kit.h"

#include "tarvo/status.h"

#include <gtest/gtest.h>

#include <thread>

namespace anpr_testing {
namespace {

using plenar_host::media_counters;
using plenar_host::media_source_options;

using AnprMediaSource = AnprPluginTest;

bool AtLeast(const plenar_host::media_server& media, std::uint64_t media_counters::*counter, std::uint64_t n)
{
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (media.counters().*counter >= n)
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST_F(AnprMediaSource, ASourceThatFailsToStartIsReplaced)
{
    media_source_options failing = media.options();
    failing.startup_fail_reason = 5;
    media.setOptions(failing);
    start();
    ASSERT_TRUE(AtLeast(media, &media_counters::startup_failed, 1)) << log.dump();
    failing.startup_fail_reason.reset();
    media.setOptions(failing);
    ASSERT_TRUE(AtLeast(media, &media_counters::started, 1)) << log.dump();
    ASSERT_TRUE(media.waitDelivered(2, kWait));
    EXPECT_TRUE(log.has(3, "onMediaStartupFail", "done: reason:5")) << log.dump();
    EXPECT_TRUE(log.has(3, "doMediaEventWork", "exec: event:1")) << log.dump();
    const auto c = media.counters();
    EXPECT_EQ(c.created, c.startup_failed + 1);
    EXPECT_EQ(c.destroyed, c.startup_failed) << "each failed source is destroyed";
}

// A camera that never starts must not keep the worker asking in a loop:
// each failure in a row waits twice as long before the next attempt.
TEST_F(AnprMediaSource, ASourceThatKeepsFailingIsRetriedWithAGrowingDelay)
{
    media_source_options failing = media.options();
    failing.startup_fail_reason = 7;
    media.setOptions(failing);
    start();
    ASSERT_TRUE(AtLeast(media, &media_counters::startup_failed, 3)) << log.dump();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(log.has(2, "doMediaEventWork", "warn: retry media-source (delay:100 ms)")) << log.dump();
    EXPECT_TRUE(log.has(2, "doMediaEventWork", "warn: retry media-source (delay:200 ms)")) << log.dump();
    EXPECT_TRUE(log.has(2, "doMediaEventWork", "warn: retry media-source (delay:400 ms)")) << log.dump();
    // 100 + 200 + 400 + 800 ms of waiting leave room for five attempts in
    // the time this test has taken; a busy loop would have made hundreds.
    EXPECT_LE(media.counters().created, 6u);
    // Setups are still served meanwhile.
    unit->setup(&actions, AnprConf().c_str());
    const auto done = actions.waitActionDone(unit, kWait);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, Tarvo::kS_OK);
}

// The media server may have no source to give. The unit tells the host,
// keeps serving setups and alarms, and asks again later.
TEST_F(AnprMediaSource, AMissingSourceIsReportedAndAskedForAgain)
{
    media.refuseCreate(plenar_host::media_server::kAlways);
    start();
    const auto failed = units.waitFailed(unit, kWait);
    ASSERT_TRUE(failed.has_value()) << log.dump();
    EXPECT_EQ(*failed, Tarvo::kS_FAILED);
    EXPECT_TRUE(log.has(1, "doManyWork", "fail: kS_FAILED (createMediaSource)")) << log.dump();
    ASSERT_TRUE(units.waitFailed(unit, kWait, 3).has_value()) << log.dump();
    EXPECT_TRUE(log.has(2, "doManyWork", "warn: retry media-source (delay:400 ms)")) << log.dump();
    EXPECT_LE(units.failures(unit).size(), 5u) << "no busy loop";

    unit->setup(&actions, AnprConf().c_str());
    const auto done = actions.waitActionDone(unit, kWait);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, Tarvo::kS_OK);
    face<Tarvo::alarm_consumer_like>("alarm_consumer_like")->onAlarm("gate-1");
    EXPECT_TRUE(alarmLog.waitOpened("gate-1", kWait)) << log.dump();

    media.refuseCreate(0);
    ASSERT_TRUE(AtLeast(media, &media_counters::started, 1)) << log.dump();
    EXPECT_TRUE(media.waitDelivered(1, kWait));
}

TEST_F(AnprMediaSource, AHungUpSourceIsShutDownAndReplaced)
{
    media_source_options shortStream = media.options();
    shortStream.frames = 3;
    shortStream.at_end = plenar_host::end_of_stream::hang_up;
    media.setOptions(shortStream);
    start();
    ASSERT_TRUE(AtLeast(media, &media_counters::created, 2)) << log.dump();
    EXPECT_TRUE(log.has(3, "doMediaEventWork", "exec: event:3")) << log.dump();
    const auto c = media.counters();
    EXPECT_GE(c.hung_up, 1u);
    EXPECT_GE(c.shut_down, 1u);
    EXPECT_GE(c.destroyed, 1u);
    EXPECT_EQ(units.failures(unit).size(), 0u);
}

// Shutdown while the source is still starting waits for its start-up
// notice, then shuts it down and waits for the shutdown notice.
TEST_F(AnprMediaSource, ShutdownWhileStartingWaitsForTheSource)
{
    media_source_options slow = media.options();
    slow.startup_notice.delay = 300ms;
    media.setOptions(slow);
    start();
    ASSERT_TRUE(AtLeast(media, &media_counters::created, 1));
    unit->shutdown();
    ASSERT_TRUE(units.waitStopped(unit, kWait)) << log.dump();
    const auto c = media.counters();
    EXPECT_EQ(c.created, 1u);
    EXPECT_EQ(c.started, 1u);
    EXPECT_EQ(c.shut_down, 1u);
    EXPECT_EQ(c.destroyed, 1u);
}

TEST_F(AnprMediaSource, ShutdownWhileStartingEndsWhenTheStartFails)
{
    media_source_options slow = media.options();
    slow.startup_notice.delay = 300ms;
    slow.startup_fail_reason = 3;
    media.setOptions(slow);
    start();
    ASSERT_TRUE(AtLeast(media, &media_counters::created, 1));
    unit->shutdown();
    ASSERT_TRUE(units.waitStopped(unit, kWait)) << log.dump();
    const auto c = media.counters();
    EXPECT_EQ(c.created, 1u) << "no new source during teardown";
    EXPECT_EQ(c.startup_failed, 1u);
    EXPECT_EQ(c.destroyed, 1u);
}

// The source's shutdown notice arrives while the action queue is full of
// setups. Were it lost, the unit would wait for it forever at teardown.
TEST_F(AnprMediaSource, TeardownCompletesWhenTheShutdownNoticeMeetsAFullQueue)
{
    media_source_options delayed = media.options();
    delayed.shutdown_notice.delay = 800ms;
    media.setOptions(delayed);
    start();
    ASSERT_TRUE(AtLeast(media, &media_counters::started, 1));

    const std::string conf = AnprConf();
    gated_action_handler gate;
    gate.close();
    // Hold the worker inside a setup.
    unit->setup(&gate, conf.c_str());
    ASSERT_TRUE(gate.waitEntered(1)) << log.dump();
    // Queue the hang-up, and behind it a setup that holds the worker again
    // right after the worker has asked the source to shut down.
    media.hangUpAll();
    ASSERT_TRUE(AtLeast(media, &media_counters::hung_up, 1));
    unit->setup(&gate, conf.c_str());
    unit->setup(&actions, conf.c_str());
    unit->setup(&actions, conf.c_str());
    gate.letThrough(1);
    ASSERT_TRUE(gate.waitEntered(2)) << log.dump();
    // Fill the queue again while the source's shutdown notice is on its way.
    unit->setup(&actions, conf.c_str());
    unit->setup(&actions, conf.c_str());
    EXPECT_TRUE(actions.results(unit).empty()) << "all four setups queued";
    ASSERT_TRUE(AtLeast(media, &media_counters::shut_down, 1)) << log.dump();
    EXPECT_EQ(log.countContaining("action queue is full"), 0u) << log.dump();

    gate.open();
    unit->shutdown();
    const bool stopped = units.waitStopped(unit, 5s);
    if (!stopped) {
        ADD_FAILURE() << "teardown waits for a lost shutdown notice\n" << log.dump();
        face<Tarvo::media_source_handler_like>("media_source_handler_like")->onMediaShutdown(nullptr);
        ASSERT_TRUE(units.waitStopped(unit, kWait));
    }
    EXPECT_TRUE(media.waitAllDestroyed(kWait));
    EXPECT_EQ(actions.results(unit), (std::vector<int>(4, Tarvo::kS_OK)));
}

} // namespace
} // namespace anpr_testing
