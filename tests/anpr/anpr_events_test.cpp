// Scenes and tracks from the plate engine, through the ANPR unit to its
// consumers, and tracks matched against alarms. A scripted vehicle drives a
// plate across the frames of the host's source; the recognition library
// stand-in detects, reads and tracks it.
#include "anpr_plugin_kit.h"

#include "rask/rask_control.h"
#include "tarvo/anpr_states.h"
#include "tarvo/anpr_track_like.h"
#include "tarvo/blob_list_like.h"
#include "tarvo/errors.h"
#include "tarvo/scene_consumer_like.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/destroyable_ptr.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace anpr_testing {
namespace {

using plenar_host::event_kind;
using plenar_host::media_source_options;
using Tarvo::Support::destroyable_ptr;

class AnprEvents : public AnprPluginTest {
protected:
    AnprEvents()
    {
        RaskControlScriptClear();
        RaskControlScriptSetClock(RASK_SCRIPT_CLOCK_RELATIVE);
    }
    ~AnprEvents() override { RaskControlScriptClear(); }

    // A plate "A123BC" crossing the 640 x 480 image in one second from the
    // first frame on; the stream goes on long enough for the track to end.
    void scriptVehicle()
    {
        rask_script_vehicle v{};
        v.text = "A123BC";
        v.from_ts = 0;
        v.start[0] = 100;
        v.start[1] = 300;
        v.end[0] = 540;
        v.end[1] = 300;
        v.duration = 1000000;
        v.width[0] = 60;
        v.confidence = 0.95f;
        v.template_code = RaskControlTemplateCode("ru");
        obel_error error{};
        ASSERT_EQ(RaskControlScriptAddVehicle(&v, &error), 0);
        media_source_options o;
        // Paced, so that even a slow (sanitised, loaded) worker sees every
        // frame of the crossing instead of the newest ones only.
        o.fps = 100;
        o.ts_step = 40000;
        o.frames = 150; // 6 s of stream: the track ends 3 s after its last sighting
        o.at_end = plenar_host::end_of_stream::idle;
        media.setOptions(o);
    }
};

struct track_view {
    std::wstring text;
    int stat = 0;
    std::vector<std::string> alarms;
};

track_view ReadTrack(Tarvo::blob_like* list)
{
    track_view view;
    Tarvo::blob_like* track = nullptr;
    if (!Tarvo::Support::BlobListFindFirst(list, "ANPR/TRACK", &track))
        return view;
    Tarvo::blob_reader_like* reader = track->createReader();
    auto* typed = static_cast<Tarvo::anpr_track_reader_like*>(reader->queryLike("anpr_track_reader_like"));
    view.text = typed->getText();
    view.stat = typed->getStat();
    destroyable_ptr<Tarvo::alarm_enumerator_like> alarms(typed->getAlarms());
    while (alarms && alarms->moveNext())
        view.alarms.emplace_back(alarms->getCurrent());
    reader->destroy();
    return view;
}

TEST_F(AnprEvents, AVehicleGivesScenesAndAStartedAndAFinalTrack)
{
    if (!kEngineAnalyses)
        GTEST_SKIP() << kNoEngineResults;
    plenar_host::blob_recorder kept(true);
    scriptVehicle();
    ASSERT_TRUE(create());
    linkAll();
    face<Tarvo::anpr_track_producer_like>("anpr_track_producer_like")->setupAnprTrackProducer(&kept);
    unit->startup(&units);
    ASSERT_TRUE(kept.waitCount(event_kind::track, 2, kWait)) << log.dump();
    EXPECT_GE(recorder.count(event_kind::scene), 1u);

    const auto tracks = kept.blobs(event_kind::track);
    const track_view first = ReadTrack(tracks.front().get());
    const track_view last = ReadTrack(tracks.back().get());
    EXPECT_EQ(first.text, L"A123BC");
    EXPECT_EQ(first.stat, 1);
    EXPECT_TRUE(Tarvo::AnprTrackIsFinal(static_cast<std::uint8_t>(last.stat))) << "the last report is final";
    stopAndDestroy();
}

TEST_F(AnprEvents, ATrackCarriesTheAlarmsWhoseWindowItCrossed)
{
    if (!kEngineAnalyses)
        GTEST_SKIP() << kNoEngineResults;
    plenar_host::blob_recorder kept(true);
    scriptVehicle();
    media_source_options o = media.options();
    o.start_ts = NowUs(); // the vehicle is under way in the alarm's first second
    media.setOptions(o);
    ASSERT_TRUE(create());
    linkAll();
    face<Tarvo::anpr_track_producer_like>("anpr_track_producer_like")->setupAnprTrackProducer(&kept);
    face<Tarvo::alarm_consumer_like>("alarm_consumer_like")->onAlarm("gate-1");
    unit->startup(&units);
    ASSERT_TRUE(kept.waitCount(event_kind::track, 2, kWait)) << log.dump();
    const track_view last = ReadTrack(kept.blobs(event_kind::track).back().get());
    EXPECT_EQ(last.alarms, std::vector<std::string>{"gate-1"}) << log.dump();
    EXPECT_GE(log.countContaining("done: match-alarm (alarm:[gate-1"), 1u) << log.dump();
    stopAndDestroy();
}

// In "alarm" mode the engine runs while the alarm is pending: the vehicle's
// tracks are matched to it, and when the alarm expires the engine is flushed
// and the alarm closed.
TEST_F(AnprEvents, InAlarmModeTracksWithinTheWindowAreMatchedAndTheExpiryFlushes)
{
    if (!kEngineAnalyses)
        GTEST_SKIP() << kNoEngineResults;
    plenar_host::blob_recorder kept(true);
    scriptVehicle();
    media_source_options o = media.options();
    o.frames = 200; // 8 s of stream: past the alarm's expiry at 6 s
    media.setOptions(o);
    ASSERT_TRUE(create(AnprConf({.activation = "alarm"})));
    linkAll();
    face<Tarvo::anpr_track_producer_like>("anpr_track_producer_like")->setupAnprTrackProducer(&kept);
    face<Tarvo::alarm_consumer_like>("alarm_consumer_like")->onAlarm("gate-1");
    unit->startup(&units);
    ASSERT_TRUE(alarmLog.waitClosed("gate-1", kWait)) << log.dump();
    EXPECT_EQ(log.count(3, "doMediaWork", "done: flush engine"), 1u) << log.dump();
    ASSERT_GE(kept.count(event_kind::track), 2u) << log.dump();
    for (const auto& track : kept.blobs(event_kind::track))
        EXPECT_EQ(ReadTrack(track.get()).alarms, std::vector<std::string>{"gate-1"});
    stopAndDestroy();
}

// A scene consumer that stops the propagation of the first scene: the ones
// after it miss that scene only; track consumers see every track.
class stopping_consumer final : public Tarvo::scene_consumer_like {
public:
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }
    void onScene(Tarvo::blob_like*) override
    {
        if (++calls == 1)
            throw Tarvo::Support::stop_propagation();
    }
    int calls = 0;
};

TEST_F(AnprEvents, AConsumerThatStopsPropagationHidesOneSceneFromTheRest)
{
    if (!kEngineAnalyses)
        GTEST_SKIP() << kNoEngineResults;
    scriptVehicle();
    ASSERT_TRUE(create());
    stopping_consumer first;
    face<Tarvo::anpr_scene_producer_like>("anpr_scene_producer_like")->setupAnprSceneProducer(&first);
    linkAll(); // subscribes the recorder after `first`
    unit->startup(&units);
    ASSERT_TRUE(recorder.waitCount(event_kind::track, 2, kWait)) << log.dump();
    barrier();
    stopAndDestroy();
    EXPECT_EQ(recorder.count(event_kind::scene) + 1, static_cast<std::size_t>(first.calls));
    EXPECT_EQ(log.countContaining("fail: exception"), 0u) << log.dump();
}

// In "image" mode an alarm expires once the engine's earliest result is
// later than its expiry.
TEST_F(AnprEvents, InImageModeAnAlarmExpiresAgainstTheEnginesResults)
{
    if (!kEngineAnalyses)
        GTEST_SKIP() << kNoEngineResults;
    scriptVehicle();
    media_source_options o = media.options();
    o.start_ts = NowUs() + 60000000;
    media.setOptions(o);
    ASSERT_TRUE(create());
    linkAll();
    face<Tarvo::alarm_consumer_like>("alarm_consumer_like")->onAlarm("gate-1");
    unit->startup(&units);
    EXPECT_TRUE(alarmLog.waitClosed("gate-1", kWait)) << log.dump();
    EXPECT_EQ(log.count(3, "doMediaWork", "done: flush engine"), 0u) << "no flush in image mode";
}

} // namespace
} // namespace anpr_testing
