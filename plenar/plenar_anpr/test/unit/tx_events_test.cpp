// Event emission: the shape of scene and track events, alarm matching, the
// scenes and tracks that are skipped, and consumers that stop an emission or
// throw.
#include "../../src/unit/tx_events.h"
#include "event_kit.h"

#include "plenar_testing/log_capture.h"
#include "tarvo/errors.h"
#include "tarvo/support/anpr_unit/unit_conf.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/plenar/method_call.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace unit_testing;
using plenar_testing::log_capture;
using Tarvo::Support::method_call;
using Tarvo::Support::AnprUnit::alarm_table;
using Tarvo::Support::AnprUnit::engine_scene;
using Tarvo::Support::AnprUnit::engine_scenes;
using Tarvo::Support::AnprUnit::engine_tracks;
using Tarvo::Support::AnprUnit::blob_observers;
using Tarvo::Support::AnprUnit::kActivationAlarm;
using Tarvo::Support::AnprUnit::kActivationImage;
using Tarvo::Support::AnprUnit::MatchAlarms;
using Tarvo::Support::AnprUnit::TxEvents;

// Base time stamp that every test offsets from; alarm "A" is given the window from T to T +
// kPostprocess, and a track matches only when its span overlaps that window. A track ending
// exactly at T, or starting exactly at T + kPostprocess, does not match.
constexpr std::uint64_t T = 1700000000000000;
constexpr std::uint64_t kPostprocess = 1000000;

// The format attribute lets the compiler check each call's arguments against its format string.
// The text is cut to 511 characters by vsnprintf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The level 4 line expected for a match. The alarm window is fixed at T to T + kPostprocess, so
// this only fits alarms put with that window, such as "A" and "B".
std::string MatchLine(const char* alarm, std::uint64_t first, std::uint64_t last)
{
    return Format("done: match-alarm (alarm:[%s, %" PRIu64 ", %" PRIu64 "], track:[%" PRIu64 ", %" PRIu64 "])", alarm,
                  T, T + kPostprocess, first, last);
}

// The level 1 line expected for a miss: the same text as MatchLine with "fail:" and the side word
// appended.
std::string MissLine(const char* alarm, std::uint64_t first, std::uint64_t last, const char* side)
{
    return Format("fail: match-alarm (alarm:[%s, %" PRIu64 ", %" PRIu64 "], track:[%" PRIu64 ", %" PRIu64 "]) %s",
                  alarm, T, T + kPostprocess, first, last, side);
}

// Every test gives back every blob it made.
class TxEventsTest : public ::testing::Test {
protected:
    // Subscribes the one recording consumer to both scene and track emissions, so every test sees
    // scenes and tracks in one place. Alarm "A" is present in every test.
    TxEventsTest()
    {
        scenes.subscribe(method_call<Tarvo::scene_consumer_like, void, Tarvo::blob_like*>(
            &consumer, &Tarvo::scene_consumer_like::onScene));
        tracks.subscribe(method_call<Tarvo::track_consumer_like, void, Tarvo::blob_like*>(
            &consumer, &Tarvo::track_consumer_like::onTrack));
        alarms.put("A", alarm_table::windowOf(T, kPostprocess));
    }
    // kept is cleared first so the references a consumer held are released before the live count
    // is compared.
    ~TxEventsTest() override
    {
        consumer.kept.clear();
        EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), mBlobsAtStart) << "a blob reference leaked or was lost";
    }

    // Image activation by default; tests pass kActivationAlarm where miss logging matters.
    void emit(engine_scenes s, engine_tracks t, std::uint8_t activation = kActivationImage)
    {
        TxEvents(std::move(s), std::move(t), alarms, activation, scenes, tracks);
    }

    // Declared first, so it is initialised before any other member, and before any blob the test
    // makes.
    long mBlobsAtStart = Tarvo::Support::Internal::BlobLiveCount();
    log_capture log;
    alarm_table alarms;
    recording_consumer consumer;
    blob_observers scenes;
    blob_observers tracks;
};

struct match_case {
    const char* what;
    std::uint64_t first;
    std::uint64_t last;
    bool matches;
    const char* side; // logged in "alarm" activation when it does not match
};

TEST_F(TxEventsTest, ATrackMatchesAnAlarmWhenTheirSpansOverlap)
{
    const match_case cases[] = {
        {"overlapping the start", T - 500000, T + 10, true, nullptr},
        {"inside the window", T + 100, T + 200, true, nullptr},
        {"overlapping the end", T + kPostprocess - 1, T + 2 * kPostprocess, true, nullptr},
        {"ending where the window begins", T - 500000, T, false, "track-right"},
        {"ending before the window", T - 500000, T - 1, false, "track-left"},
        {"beginning where the window ends", T + kPostprocess, T + 2 * kPostprocess, false, "track-right"},
    };
    for (const auto& c : cases) {
        // The match result must not depend on activation; only what is logged for a miss does.
        for (std::uint8_t activation : {kActivationImage, kActivationAlarm}) {
            // Cleared for each run so that has() and the emptiness check see only this call's
            // lines.
            log.clear();
            // The frame is null because MatchAlarms only reads the span.
            vrp_track track = Track(c.first, c.last, blob_ptr());
            MatchAlarms(track, alarms, activation);
            const std::string mode = activation == kActivationAlarm ? " (alarm)" : " (image)";
            EXPECT_EQ(track.alarms, c.matches ? std::vector<std::string>{"A"} : std::vector<std::string>{})
                << c.what << mode;
            // A match logs at level 4 in both modes. A miss logs at level 1 only in alarm
            // activation, and logs nothing in image activation.
            if (c.matches) {
                EXPECT_TRUE(log.has(4, "txEvents", MatchLine("A", c.first, c.last))) << c.what << mode << log.dump();
            } else if (activation == kActivationAlarm) {
                EXPECT_TRUE(log.has(1, "txEvents", MissLine("A", c.first, c.last, c.side)))
                    << c.what << mode << log.dump();
            } else {
                EXPECT_TRUE(log.lines().empty()) << c.what << mode << log.dump();
            }
        }
    }
}

TEST_F(TxEventsTest, SecondaryObservationsWidenTheSpan)
{
    // The primary span alone, T+3k to T+4k, misses the window. The sightings at T+500000 and T+5k
    // widen it to T+500000 to T+5k, which overlaps. The log shows the widened span.
    vrp_track track = Track(T + 3 * kPostprocess, T + 4 * kPostprocess, blob_ptr());
    track.secondary.push_back(Sighting(T + 500000));
    track.secondary.push_back(Sighting(T + 5 * kPostprocess));
    MatchAlarms(track, alarms, kActivationImage);
    EXPECT_EQ(track.alarms, std::vector<std::string>{"A"});
    EXPECT_TRUE(log.has(4, "txEvents", MatchLine("A", T + 500000, T + 5 * kPostprocess))) << log.dump();
}

TEST_F(TxEventsTest, ATrackWithoutObservationsMatchesNothing)
{
    // A default track has no observations, so even alarm activation logs no miss.
    vrp_track track;
    MatchAlarms(track, alarms, kActivationAlarm);
    EXPECT_TRUE(track.alarms.empty());
    EXPECT_TRUE(log.lines().empty()) << log.dump();
}

TEST_F(TxEventsTest, EventsAreListsOfTheBlobAndItsFrameStampedWithTheFrame)
{
    engine_scenes s;
    // Inserted out of time order, so the emission order checked below must come from the
    // time-stamp keys. The third field is checked as engine_stat.
    s[T + 40000] = engine_scene{MakeFrame(T + 40000), {}, 3, 0};
    s[T] = engine_scene{MakeFrame(T), {}, 1, 0};
    engine_tracks t;
    // The event's stamp comes from the frame (T+80000), not from the track's span (T-100 to
    // T+100). That span overlaps A's window, so "A" is attached.
    t.push_back(Track(T - 100, T + 100, MakeFrame(T + 80000)));
    emit(std::move(s), std::move(t));

    const std::vector<std::string> sceneFormats{"ANPR/SCENE", "FRAME/GREY"};
    ASSERT_EQ(consumer.scenes.size(), 2u);
    EXPECT_EQ(consumer.scenes[0].formats, sceneFormats);
    EXPECT_EQ(consumer.scenes[0].ts, T) << "scenes go out in time-stamp order";
    EXPECT_EQ(consumer.scenes[0].frame_ts, T);
    EXPECT_EQ(consumer.scenes[0].engine_stat, 1);
    EXPECT_EQ(consumer.scenes[1].ts, T + 40000);
    EXPECT_EQ(consumer.scenes[1].engine_stat, 3);

    ASSERT_EQ(consumer.tracks.size(), 1u);
    EXPECT_EQ(consumer.tracks[0].formats, (std::vector<std::string>{"ANPR/TRACK", "FRAME/GREY"}));
    EXPECT_EQ(consumer.tracks[0].ts, T + 80000);
    EXPECT_EQ(consumer.tracks[0].frame_ts, T + 80000);
    EXPECT_EQ(consumer.tracks[0].alarms, std::vector<std::string>{"A"});
}

TEST_F(TxEventsTest, AConsumerThatKeepsAnEventHoldsItAfterTheEmission)
{
    // With keep set, the consumer holds a reference to each event after the emission returns.
    consumer.keep = true;
    engine_tracks t;
    t.push_back(Track(T, T + 10, MakeFrame(T)));
    emit({}, std::move(t));
    ASSERT_EQ(consumer.kept.size(), 1u);
    EXPECT_EQ(Describe(consumer.kept[0].get()).formats, (std::vector<std::string>{"ANPR/TRACK", "FRAME/GREY"}));
    // The fixture's end checks that dropping it frees everything.
}

TEST_F(TxEventsTest, EveryMatchingAlarmTravelsInTheTrackInTextOrder)
{
    // The alarms are put out of text order, with "Z" before "B". The track runs from T+50 to T+500
    // and overlaps A, B and Z. "late" starts after the track ends, so it is a miss.
    alarms.put("Z", alarm_table::windowOf(T + 100, kPostprocess));
    alarms.put("B", alarm_table::windowOf(T, kPostprocess));
    alarms.put("late", alarm_table::windowOf(T + 10 * kPostprocess, kPostprocess));
    engine_tracks t;
    t.push_back(Track(T + 50, T + 500, MakeFrame(T + 500)));
    emit({}, std::move(t), kActivationAlarm);
    ASSERT_EQ(consumer.tracks.size(), 1u);
    EXPECT_EQ(consumer.tracks[0].alarms, (std::vector<std::string>{"A", "B", "Z"}));
    // Exactly one miss line: the one for "late", logged because activation is alarm.
    EXPECT_EQ(log.countContaining("track-left"), 1u) << log.dump();
}

TEST_F(TxEventsTest, TracksAreEmittedWhetherOrNotAnAlarmMatched)
{
    engine_tracks t;
    // This track ends before T and matches nothing, yet it must still be emitted, with an empty
    // alarm list.
    t.push_back(Track(T - 900, T - 800, MakeFrame(T - 800)));
    t.push_back(Track(T + 10, T + 20, MakeFrame(T + 20)));
    emit({}, std::move(t), kActivationAlarm);
    ASSERT_EQ(consumer.tracks.size(), 2u);
    EXPECT_TRUE(consumer.tracks[0].alarms.empty());
    EXPECT_EQ(consumer.tracks[1].alarms, std::vector<std::string>{"A"});
}

TEST_F(TxEventsTest, ASceneWhoseFrameIsGoneIsSkippedQuietly)
{
    engine_scenes s;
    // A null frame stands for an expired image. The scene is logged at level 4 and skipped, and
    // the scene at T+40000 still goes out.
    s[T] = engine_scene{blob_ptr(), {}, 1, 0};
    s[T + 40000] = engine_scene{MakeFrame(T + 40000), {}, 1, 0};
    emit(std::move(s), {});
    EXPECT_TRUE(log.has(4, "txEvents", Format("fail: found plate on expired image (ts:%" PRIu64 ")", T))) << log.dump();
    ASSERT_EQ(consumer.scenes.size(), 1u);
    EXPECT_EQ(consumer.scenes[0].ts, T + 40000);
}

// A frame that cannot be read cannot go into a list.
class unreadable_frame final : public Tarvo::Support::blob {
public:
    // FRAME/TEST is a format the list builder cannot read.
    explicit unreadable_frame(std::uint64_t ts) : blob(ts, "cam", "FRAME/TEST") {}

private:
    // A private destructor means the object can only be made with new and ended through the blob's
    // own release, as adopt below arranges.
    ~unreadable_frame() override = default;
};

TEST_F(TxEventsTest, ASceneWhoseListCannotBeMadeIsSkipped)
{
    engine_scenes s;
    // adopt takes over the reference made by new without adding one, so the fixture's live-count
    // check still balances.
    s[T] = engine_scene{blob_ptr::adopt(new unreadable_frame(T)), {}, 1, 0};
    s[T + 40000] = engine_scene{MakeFrame(T + 40000), {}, 1, 0};
    emit(std::move(s), {});
    // The failed list is logged at level 1 with the scene's stamp; the next scene is still
    // emitted.
    EXPECT_TRUE(log.has(1, "txEvents", Format("fail: BlobListCreate (ts:%" PRIu64 ")", T))) << log.dump();
    ASSERT_EQ(consumer.scenes.size(), 1u);
    EXPECT_EQ(consumer.scenes[0].ts, T + 40000);
}

TEST_F(TxEventsTest, StopPropagationEndsOnlyThatOneEmission)
{
    // Subscribed after the fixture's consumer, so it is called second for each event.
    recording_consumer second;
    scenes.subscribe(method_call<Tarvo::scene_consumer_like, void, Tarvo::blob_like*>(
        &second, &Tarvo::scene_consumer_like::onScene));
    tracks.subscribe(method_call<Tarvo::track_consumer_like, void, Tarvo::blob_like*>(
        &second, &Tarvo::track_consumer_like::onTrack));
    int calls = 0;
    // calls counts every event the fixture's consumer gets, and only the first throws. Per the
    // asserts, that first event is the scene at T.
    consumer.onEvent = [&] {
        if (++calls == 1)
            throw Tarvo::Support::stop_propagation();
    };

    engine_scenes s;
    s[T] = engine_scene{MakeFrame(T), {}, 1, 0};
    s[T + 40000] = engine_scene{MakeFrame(T + 40000), {}, 1, 0};
    engine_tracks t;
    t.push_back(Track(T, T + 10, MakeFrame(T + 10)));
    emit(std::move(s), std::move(t));

    // The fixture's consumer recorded the stopped scene too, and "second" missed only that one.
    EXPECT_EQ(consumer.scenes.size(), 2u);
    ASSERT_EQ(second.scenes.size(), 1u) << "the later consumer misses the stopped scene only";
    EXPECT_EQ(second.scenes[0].ts, T + 40000);
    EXPECT_EQ(consumer.tracks.size(), 1u);
    EXPECT_EQ(second.tracks.size(), 1u) << "track consumers are not affected";
    // stop_propagation is not a failure and must leave no "fail" line.
    EXPECT_EQ(log.countContaining("fail"), 0u) << log.dump();
}

TEST_F(TxEventsTest, AConsumerThatThrowsIsLoggedAndTheNextTrackFollows)
{
    int calls = 0;
    // Only the first event throws. The throw is logged once at level 1 with its message, and the
    // remaining events still arrive.
    consumer.onEvent = [&] {
        if (++calls == 1)
            throw std::runtime_error("consumer broke");
    };
    engine_scenes s;
    s[T] = engine_scene{MakeFrame(T), {}, 1, 0};
    engine_tracks t;
    t.push_back(Track(T, T + 10, MakeFrame(T + 10)));
    t.push_back(Track(T + 20, T + 30, MakeFrame(T + 30)));
    emit(std::move(s), std::move(t));
    EXPECT_EQ(log.count(1, "txEvents", "fail: exception <consumer broke>"), 1u) << log.dump();
    EXPECT_EQ(consumer.scenes.size(), 1u);
    EXPECT_EQ(consumer.tracks.size(), 2u);
}

TEST_F(TxEventsTest, ATrackWithoutItsFrameIsNotEmitted)
{
    engine_tracks t;
    // The first track has no frame. It is logged at level 1 as invalid params and dropped, and the
    // second track is still emitted.
    t.push_back(Track(T, T + 10, blob_ptr()));
    t.push_back(Track(T + 20, T + 30, MakeFrame(T + 30)));
    emit({}, std::move(t));
    EXPECT_TRUE(log.has(1, "txEvents", "fail: kS_INVALID_PARAMS (track-frame)")) << log.dump();
    ASSERT_EQ(consumer.tracks.size(), 1u);
    EXPECT_EQ(consumer.tracks[0].ts, T + 30);
}

TEST_F(TxEventsTest, NothingToEmitCallsNobody)
{
    // Empty inputs: no consumer call and no log line, not even for alarm matching.
    emit({}, {});
    EXPECT_TRUE(consumer.scenes.empty());
    EXPECT_TRUE(consumer.tracks.empty());
    EXPECT_TRUE(log.lines().empty()) << log.dump();
}

} // namespace
