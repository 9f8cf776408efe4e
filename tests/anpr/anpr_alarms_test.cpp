// Alarms through the ANPR unit: the alarm queue, repeats, the alarm log, and
// expiry in both activation modes, with the engine flush that ends each
// "alarm" period.
#include "anpr_plugin_kit.h"

#include <gtest/gtest.h>

#include <thread>

namespace anpr_testing {
namespace {

using plenar_host::media_source_options;

using AnprAlarms = AnprPluginTest;

// One frame stamped `offset` after `origin`, then silence.
media_source_options OneFrameAt(std::uint64_t origin, std::chrono::milliseconds offset, std::uint64_t frames = 1)
{
    media_source_options o;
    o.frames = frames;
    o.fps = 1;
    o.start_ts = origin + static_cast<std::uint64_t>(std::chrono::microseconds(offset).count());
    o.ts_step = 2000000;
    o.at_end = plenar_host::end_of_stream::idle;
    return o;
}

TEST_F(AnprAlarms, AThirdAlarmWhileTwoWaitIsRefused)
{
    ASSERT_TRUE(create());
    linkAll();
    gated_action_handler gate;
    gate.close();
    unit->setup(&gate, AnprConf().c_str());
    unit->startup(&units);
    ASSERT_TRUE(gate.waitEntered(1)) << log.dump();

    auto* consumer = face<Tarvo::alarm_consumer_like>("alarm_consumer_like");
    consumer->onAlarm("A");
    consumer->onAlarm("B");
    consumer->onAlarm("C");
    EXPECT_TRUE(log.has(3, "onAlarm", "done: A")) << log.dump();
    EXPECT_TRUE(log.has(3, "onAlarm", "done: B")) << log.dump();
    EXPECT_TRUE(log.has(3, "onAlarm", "fail: C (kS_BUSY)")) << log.dump();

    gate.open();
    EXPECT_TRUE(alarmLog.waitOpened("B", kWait));
    barrier();
    EXPECT_EQ(alarmLog.openCount("A"), 1u);
    EXPECT_EQ(alarmLog.openCount("C"), 0u);
}

TEST_F(AnprAlarms, TheHostsAlarmProducerReachesTheUnitAndItsLog)
{
    start();
    alarms.raise("gate-7");
    EXPECT_TRUE(alarmLog.waitOpened("gate-7", kWait)) << log.dump();
    EXPECT_TRUE(log.has(3, "onAlarm", "exec: gate-7")) << log.dump();
    const auto events = alarmLog.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].thread, std::this_thread::get_id());
}

TEST_F(AnprAlarms, ARepeatedAlarmIsOpenedOnce)
{
    start();
    auto* consumer = face<Tarvo::alarm_consumer_like>("alarm_consumer_like");
    consumer->onAlarm("A");
    ASSERT_TRUE(alarmLog.waitOpened("A", kWait));
    consumer->onAlarm("A");
    EXPECT_TRUE(waitLog(3, "doAlarmWork", "done: kS_ALREADY")) << log.dump();
    barrier();
    EXPECT_EQ(alarmLog.openCount("A"), 1u);
    EXPECT_EQ(log.count(3, "doAlarmWork", "done: kS_ALREADY"), 1u);
}

// A null text would have been turned into a string and crashed the
// producer's thread; it is refused and the next alarm works.
TEST_F(AnprAlarms, ANullAlarmTextIsRefused)
{
    start();
    auto* consumer = face<Tarvo::alarm_consumer_like>("alarm_consumer_like");
    consumer->onAlarm(nullptr);
    EXPECT_TRUE(log.has(1, "onAlarm", "fail: kS_INVALID_PARAMS (text)")) << log.dump();
    consumer->onAlarm("after");
    EXPECT_TRUE(alarmLog.waitOpened("after", kWait));
    EXPECT_EQ(alarmLog.events().size(), 1u);
}

struct expiry_case {
    int postprocess;                  // ms
    std::chrono::milliseconds offset; // of the frame after the alarm
    bool expires;
};

// An alarm expires for frames stamped later than its arrival + postprocess
// + 5 s. In "alarm" mode that frame is analysed, the engine is flushed and
// the alarm closed.
TEST_F(AnprAlarms, InAlarmModeTheLastExpiryFlushesTheEngineAndClosesTheAlarm)
{
    const expiry_case cases[] = {
        {1000, 5500ms, false},
        {1000, 6500ms, true},
        {3000, 7500ms, false},
        {3000, 8500ms, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "postprocess " << c.postprocess << " ms, frame at +" << c.offset.count()
                                          << " ms");
        const std::string text = "A" + std::to_string(n++); // the log counts across units
        const std::string conf = AnprConf({.activation = "alarm", .postprocess = c.postprocess});
        ASSERT_TRUE(create(conf));
        linkAll();
        const std::uint64_t before = NowUs();
        face<Tarvo::alarm_consumer_like>("alarm_consumer_like")->onAlarm(text.c_str());
        media.setOptions(OneFrameAt(before, c.offset));
        log.clear();
        unit->startup(&units);
        ASSERT_TRUE(waitLog(3, "doMediaWork", "stream changed (640x480/MONO8T => 640x480/FRAME/I420)")) << log.dump();
        barrier(conf);
        EXPECT_EQ(alarmLog.openCount(text), 1u);
        EXPECT_EQ(alarmLog.closeCount(text), c.expires ? 1u : 0u) << log.dump();
        EXPECT_EQ(log.count(3, "doMediaWork", "done: flush engine"), c.expires ? 1u : 0u) << log.dump();
        stopAndDestroy();
        ASSERT_TRUE(media.waitAllDestroyed(kWait));
    }
}

// Nothing is flushed or closed while one alarm is still pending; when the
// last one expires, all close together, in text order.
TEST_F(AnprAlarms, InAlarmModeAllAlarmsCloseOnlyWhenTheLastHasExpired)
{
    const std::string conf = AnprConf({.activation = "alarm"});
    ASSERT_TRUE(create(conf));
    linkAll();
    auto* consumer = face<Tarvo::alarm_consumer_like>("alarm_consumer_like");
    const std::uint64_t before = NowUs();
    consumer->onAlarm("B");
    std::this_thread::sleep_for(700ms);
    consumer->onAlarm("A"); // arrives later, expires later
    // Frame 1 at +6.3 s: B expired, A not. Frame 2 at +8.3 s: both.
    media.setOptions(OneFrameAt(before, 6300ms, 2));
    unit->startup(&units);
    ASSERT_TRUE(waitLog(3, "doMediaWork", "stream changed (640x480/MONO8T => 640x480/FRAME/I420)")) << log.dump();
    barrier(conf);
    EXPECT_EQ(alarmLog.closeCount("B"), 0u) << log.dump();
    EXPECT_EQ(log.count(3, "doMediaWork", "done: flush engine"), 0u) << log.dump();

    ASSERT_TRUE(alarmLog.waitClosed("B", kWait)) << log.dump();
    EXPECT_EQ(log.count(3, "doMediaWork", "done: flush engine"), 1u) << log.dump();
    const auto events = alarmLog.events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FALSE(events[2].open);
    EXPECT_EQ(events[2].text, "A");
    EXPECT_FALSE(events[3].open);
    EXPECT_EQ(events[3].text, "B");
}

// In "image" mode an alarm expires against the engine's results; a frame
// without any leaves it pending, however late the frame.
TEST_F(AnprAlarms, InImageModeAnAlarmStaysWhileTheEngineReportsNothing)
{
    ASSERT_TRUE(create());
    linkAll();
    const std::uint64_t before = NowUs();
    face<Tarvo::alarm_consumer_like>("alarm_consumer_like")->onAlarm("A");
    media.setOptions(OneFrameAt(before, 60000ms));
    unit->startup(&units);
    ASSERT_TRUE(waitLog(3, "doMediaWork", "stream changed (640x480/MONO8T => 640x480/FRAME/I420)")) << log.dump();
    barrier();
    EXPECT_TRUE(alarmLog.isOpen("A"));
    EXPECT_EQ(log.count(3, "doMediaWork", "done: flush engine"), 0u) << log.dump();
}

} // namespace
} // namespace anpr_testing
