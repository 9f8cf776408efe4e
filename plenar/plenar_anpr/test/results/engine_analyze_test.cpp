// The plate engine adapter end to end: real grey frames through the
// recognition library stand-in, which tracks scripted vehicles and calls the
// adapter's tracking callbacks and user-data functions; the adapter answers
// scenes and tracks. Every test ends with every frame, image, user data,
// ensemble and result record given back (results_kit.h).
#include "results_kit.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace results_testing;
using plenar_testing::log_capture;

std::string Format(const char* format, std::uint64_t a, std::uint64_t b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::uint64_t FrameTs(std::uint64_t k)
{
    return kT0 + k * kPeriod;
}

// Drives one adapter and gathers what all its calls answered.
class EngineAnalyze : public ResultsTest {
protected:
    void open(const engine_conf& conf = AdapterConf())
    {
        adapter = NewAdapter(conf);
        ASSERT_NE(adapter, nullptr) << log.dump();
    }

    // Analyses a new grey frame at `ts`; the test holds no reference to it.
    void feed(std::uint64_t ts)
    {
        const blob_ptr frame = GreyFrame(ts);
        gather(Analyze(*adapter, frame.get()));
    }

    // Frames 0 .. last (FrameTs).
    void feedFrames(std::uint64_t first, std::uint64_t last)
    {
        for (std::uint64_t k = first; k <= last; ++k)
            feed(FrameTs(k));
    }

    call_results flush(Tarvo::blob_like* frame)
    {
        call_results r = Analyze(*adapter, frame, true);
        return r;
    }

    void gather(call_results r)
    {
        for (auto& [ts, scene] : r.scenes) {
            if (!scenes.emplace(ts, std::move(scene)).second)
                ADD_FAILURE() << "a second scene for " << ts;
        }
        for (auto& t : r.tracks)
            tracks.push_back(std::move(t));
        if (r.max_ts != 0) {
            spanMin = std::min(spanMin, r.min_ts);
            spanMax = std::max(spanMax, r.max_ts);
        }
    }

    std::uint8_t ref() const { return AsEngine(*adapter).getRef(); }

    std::vector<const vrp_track*> tracksWithStat(std::uint8_t stat) const
    {
        std::vector<const vrp_track*> out;
        for (const auto& t : tracks)
            if (t.stat == stat)
                out.push_back(&t);
        return out;
    }

    log_capture log;
    std::map<std::uint64_t, engine_scene> scenes;
    std::vector<vrp_track> tracks;
    std::uint64_t spanMin = kAllOnes;
    std::uint64_t spanMax = 0;
    std::unique_ptr<engine_like> adapter;
};

TEST_F(EngineAnalyze, AVehicleCrossingTheFrameIsOneStartAndOneFinalTrackWithAScenePerFrame)
{
    // 2 s across the frame at 25 frames/s: seen in frames 0 .. 50, then the
    // track closes 1 s after its last sighting (frame 75). Frames run on to
    // 87 (3.5 s).
    AddVehicle(Vehicle("B AB 123", kT0, 60, 180, 580, 180));
    open();
    feedFrames(0, 87);

    ASSERT_EQ(tracks.size(), 2u) << log.dump();
    const vrp_track& start = tracks[0];
    const vrp_track& final = tracks[1];
    EXPECT_EQ(start.stat, 1);
    EXPECT_EQ(final.stat, 7);
    for (const vrp_track* t : {&start, &final}) {
        EXPECT_EQ(t->text, L"B AB 123");
        EXPECT_EQ(t->template_code, RaskControlTemplateCode("de"));
        EXPECT_EQ(t->engine_ref, ref());
        EXPECT_TRUE(t->alarms.empty());
        EXPECT_GE(t->confidence, 97.0f);
        ASSERT_TRUE(t->frame);
    }
    // The start comes with the first sighting and its frame.
    EXPECT_EQ(Timestamps(start.primary), std::vector<std::uint64_t>{FrameTs(0)});
    EXPECT_EQ(start.frame->getTs(), FrameTs(0));

    // The final track holds every sighting, in time order, under one
    // identifier, and the best frame: the plate grows, so the last one.
    ASSERT_EQ(final.primary.size(), 51u);
    EXPECT_TRUE(final.secondary.empty());
    for (std::uint64_t k = 0; k <= 50; ++k) {
        EXPECT_EQ(final.primary[k].ts, FrameTs(k));
        EXPECT_EQ(final.primary[k].id, final.primary[0].id);
        EXPECT_STREQ(final.primary[k].text, L"B AB 123");
        EXPECT_EQ(final.primary[k].weight, 0) << "0.98^8 is below 0.9745";
    }
    EXPECT_EQ(final.frame->getTs(), FrameTs(50));
    EXPECT_EQ(spanMin, FrameTs(0));
    EXPECT_EQ(spanMax, FrameTs(50));

    // A scene per frame: with the plate while it was seen, expired (250 ms
    // without results) after that; the newest 7 frames are still kept.
    for (std::uint64_t k = 0; k <= 80; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(scenes.count(FrameTs(k)), 1u);
        const engine_scene& scene = scenes.at(FrameTs(k));
        ASSERT_TRUE(scene.frame);
        EXPECT_EQ(scene.frame->getTs(), FrameTs(k));
        EXPECT_EQ(scene.engine_ref, ref());
        if (k > 50) {
            EXPECT_EQ(scene.stat, 2);
            EXPECT_TRUE(scene.items.empty());
            continue;
        }
        EXPECT_EQ(scene.stat, 1);
        ASSERT_EQ(scene.items.size(), 1u);
        const auto& item = scene.items.front();
        EXPECT_EQ(item.id, final.primary[0].id);
        EXPECT_EQ(item.quad, final.primary[k].quad);
        EXPECT_EQ(item.text, L"B AB 123");
        // The trajectory so far, newest first, starting at this plate.
        ASSERT_EQ(item.points->size(), k + 1);
        const auto& newest = item.points->front();
        EXPECT_NEAR(newest.x, 60 + 520.0 * static_cast<double>(k) / 50, 1.5);
        EXPECT_NEAR(newest.y, 180, 1.5);
    }
    EXPECT_EQ(scenes.size(), 81u);
    EXPECT_EQ(AsEngine(*adapter).getKeptFrames(), 7u);
    EXPECT_EQ(AsEngine(*adapter).getHwTs(), FrameTs(50));
    EXPECT_EQ(AsEngine(*adapter).getFrameNo(), 88u);
}

TEST_F(EngineAnalyze, TwoVehiclesInViewTogetherStayTwoTracks)
{
    // One drives right on the upper lane, the other left on the lower lane,
    // starting 0.4 s later; both are in view from frame 10 to frame 50.
    AddVehicle(Vehicle("B AB 123", kT0, 60, 100, 580, 100));
    AddVehicle(Vehicle("M XY 42", FrameTs(10), 580, 260, 60, 260));
    open();
    feedFrames(0, 90);

    ASSERT_EQ(tracks.size(), 4u) << log.dump();
    const auto starts = tracksWithStat(1);
    const auto finals = tracksWithStat(7);
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(finals.size(), 2u);
    std::set<std::wstring> texts;
    std::set<std::uint64_t> ids;
    for (const vrp_track* t : finals) {
        texts.insert(t->text);
        ASSERT_EQ(t->primary.size(), 51u);
        for (const auto& o : t->primary) {
            EXPECT_EQ(std::wstring(o.text), t->text) << "a sighting of the other vehicle";
            EXPECT_EQ(o.id, t->primary.front().id);
        }
        ids.insert(t->primary.front().id);
    }
    EXPECT_EQ(texts, (std::set<std::wstring>{L"B AB 123", L"M XY 42"}));
    EXPECT_EQ(ids.size(), 2u);

    for (std::uint64_t k = 10; k <= 50; ++k) {
        const engine_scene& scene = scenes.at(FrameTs(k));
        ASSERT_EQ(scene.items.size(), 2u) << k;
        EXPECT_NE(scene.items[0].id, scene.items[1].id);
        EXPECT_NE(scene.items[0].points, scene.items[1].points);
    }
}

TEST_F(EngineAnalyze, ATrackShorterThanSizeMinIsRefused)
{
    // Seen in two frames; size_min 3: never started, and refused when it
    // closes, 1 s after its last sighting.
    AddPlate(FrameTs(0), "B AB 123", 100, 100);
    AddPlate(FrameTs(1), "B AB 123", 100, 100);
    engine_conf conf = AdapterConf();
    conf.size_min = 3;
    open(conf);
    feedFrames(0, 30);

    EXPECT_TRUE(tracks.empty());
    EXPECT_EQ(log.count(3, "unpackEnsemble", "done: skip track (valid-lost, len:2, min-len:3)"), 1u) << log.dump();
    EXPECT_EQ(RaskControlPlateOpenTracks(AsEngine(*adapter).getHandle()), 0);
}

TEST_F(EngineAnalyze, ATrackReadBelowValidityMinIsRefusedAtItsEnd)
{
    // Each reading (50) passes validity_min 45, but they disagree on the last
    // character, so the track's confidence falls to about 43.
    AddPlate(FrameTs(0), "AB123", 100, 100, 0.5f);
    AddPlate(FrameTs(1), "AB124", 100, 100, 0.5f);
    AddPlate(FrameTs(2), "AB125", 100, 100, 0.5f);
    open();
    feedFrames(0, 2);
    ASSERT_EQ(tracks.size(), 1u) << "the start is reported";
    EXPECT_EQ(tracks.front().stat, 1);
    const call_results r = flush(nullptr);
    EXPECT_TRUE(r.tracks.empty());
    EXPECT_EQ(log.countContaining("done: skip track (confidence:43."), 1u) << log.dump();
}

TEST_F(EngineAnalyze, AFlushClosesEveryOpenTrack)
{
    AddVehicle(Vehicle("B AB 123", kT0, 60, 100, 580, 100));
    AddVehicle(Vehicle("M XY 42", kT0, 580, 260, 60, 260));
    open();
    feedFrames(0, 9);
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_EQ(RaskControlPlateOpenTracks(AsEngine(*adapter).getHandle()), 2);

    const blob_ptr last = GreyFrame(FrameTs(9) + 1);
    call_results r = flush(last.get());
    ASSERT_EQ(r.tracks.size(), 2u) << log.dump();
    for (const vrp_track& t : r.tracks) {
        EXPECT_EQ(t.stat, 7);
        EXPECT_EQ(t.primary.size(), 10u);
    }
    EXPECT_EQ(r.min_ts, FrameTs(0));
    EXPECT_EQ(r.max_ts, FrameTs(9));
    EXPECT_EQ(RaskControlPlateOpenTracks(AsEngine(*adapter).getHandle()), 0);
    EXPECT_TRUE(log.has(5, "analyze", "done: RaskprincProcess (ensemble)")) << log.dump();
}

TEST_F(EngineAnalyze, AFlushWithTheFrameJustAnalysedGivesItNoSecondScene)
{
    // The unit flushes with the frame it has just analysed. That frame had
    // its scene already (or is still kept for it): it must not come back as
    // a second, empty one.
    AddPlate(FrameTs(0), "B AB 123", 100, 100);
    open();
    const blob_ptr withPlate = GreyFrame(FrameTs(0));
    call_results first = Analyze(*adapter, withPlate.get());
    ASSERT_EQ(first.scenes.count(FrameTs(0)), 1u);
    EXPECT_EQ(first.scenes.at(FrameTs(0)).stat, 1);

    call_results flushed = flush(withPlate.get());
    EXPECT_EQ(flushed.scenes.count(FrameTs(0)), 0u) << "stat " << int{flushed.scenes[FrameTs(0)].stat};
    EXPECT_EQ(flushed.tracks.size(), 1u);
    EXPECT_EQ(AsEngine(*adapter).getKeptFrames(), 0u);

    // A frame without plates is kept once, not twice.
    const blob_ptr empty = GreyFrame(FrameTs(1));
    Analyze(*adapter, empty.get());
    ASSERT_EQ(AsEngine(*adapter).getKeptFrames(), 1u);
    flush(empty.get());
    EXPECT_EQ(AsEngine(*adapter).getKeptFrames(), 1u);
}

TEST_F(EngineAnalyze, AFlushWithANewerFrameKeepsThatFrame)
{
    open();
    feed(FrameTs(0));
    const blob_ptr newer = GreyFrame(FrameTs(1));
    flush(newer.get());
    EXPECT_EQ(AsEngine(*adapter).getKeptFrames(), 2u);
    EXPECT_EQ(AsEngine(*adapter).getLastTs(), FrameTs(0)) << "a flush hands no frame over";
}

TEST_F(EngineAnalyze, AFrameNotNewerThanTheLastIsSkippedAndLeavesNothingBehind)
{
    open();
    feed(FrameTs(0));
    const long udata = Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount();
    const blob_ptr again = GreyFrame(FrameTs(0));
    const call_results r = Analyze(*adapter, again.get());
    const blob_ptr older = GreyFrame(FrameTs(0) - 1);
    Analyze(*adapter, older.get());

    EXPECT_TRUE(log.has(2, "analyze", Format("done: skip frame (ts:%" PRIu64 ", last-ts:%" PRIu64 ")", FrameTs(0),
                                              FrameTs(0))))
        << log.dump();
    EXPECT_TRUE(log.has(2, "analyze", Format("done: skip frame (ts:%" PRIu64 ", last-ts:%" PRIu64 ")",
                                              FrameTs(0) - 1, FrameTs(0))));
    EXPECT_TRUE(r.scenes.empty());
    EXPECT_EQ(r.min_ts, kAllOnes);
    EXPECT_EQ(r.max_ts, 0u);
    EXPECT_EQ(Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount(), udata);
    EXPECT_EQ(AsEngine(*adapter).getFrameNo(), 1u);
    EXPECT_EQ(AsEngine(*adapter).getKeptFrames(), 1u);
}

TEST_F(EngineAnalyze, AFrameWithoutRecogniserImageIsIgnored)
{
    open();
    const blob_ptr bare = bare_frame::make(FrameTs(0));
    const call_results r = Analyze(*adapter, bare.get());
    EXPECT_TRUE(log.has(1, "analyze", "fail: kS_UNSUPPORTED (rask_image_reader_like)")) << log.dump();
    EXPECT_TRUE(r.scenes.empty());
    EXPECT_EQ(AsEngine(*adapter).getKeptFrames(), 0u);
    EXPECT_EQ(AsEngine(*adapter).getLastTs(), 0u);
    // The same time stamp can still be analysed.
    feed(FrameTs(0));
    EXPECT_EQ(AsEngine(*adapter).getLastTs(), FrameTs(0));
}

TEST_F(EngineAnalyze, ARefusedFrameOrFlushGivesNoResultsButTheFrameIsStillKept)
{
    AddPlate(FrameTs(0), "B AB 123", 100, 100);
    open();
    RaskControlFail("RaskprincProcess", 0, 1);
    feed(FrameTs(0));
    EXPECT_EQ(log.count(1, "analyze", "fail: RaskprincProcess (RaskprincProcess: refused (injected fault))"), 1u)
        << log.dump();
    EXPECT_TRUE(scenes.empty());
    EXPECT_TRUE(tracks.empty());
    EXPECT_EQ(AsEngine(*adapter).getKeptFrames(), 1u);
    EXPECT_EQ(AsEngine(*adapter).getLastTs(), FrameTs(0));

    AddPlate(FrameTs(1), "B AB 123", 100, 100);
    feed(FrameTs(1));
    ASSERT_EQ(tracks.size(), 1u);
    RaskControlFail("RaskprincFlush", 0, 1);
    const call_results r = flush(nullptr);
    EXPECT_EQ(log.count(1, "analyze", "fail: RaskprincProcess (RaskprincFlush: refused (injected fault))"), 1u)
        << log.dump();
    EXPECT_TRUE(r.tracks.empty());
    EXPECT_EQ(RaskControlPlateOpenTracks(AsEngine(*adapter).getHandle()), 1) << "refused: nothing ended";
}

TEST_F(EngineAnalyze, AnUnreadableEnsembleOrResultIsPassedOver)
{
    AddPlate(FrameTs(0), "B AB 123", 100, 100);
    AddPlate(FrameTs(0), "M XY 42", 300, 100);
    AddPlate(FrameTs(1), "B AB 123", 100, 100);
    AddPlate(FrameTs(1), "M XY 42", 300, 100);
    open();

    RaskControlFail("RaskensGet", 0, 1);
    feed(FrameTs(0));
    EXPECT_EQ(log.count(1, "unpackEnsemble", "fail: RaskensGet (RaskensGet: refused (injected fault))"), 1u)
        << log.dump();
    EXPECT_TRUE(tracks.empty());

    RaskControlFail("RaskresFetchinfo", 0, 1);
    feed(FrameTs(1));
    EXPECT_EQ(log.count(2, "unpackEnsemble", "fail: RaskresFetchinfo (RaskresFetchinfo: refused (injected fault))"),
              1u)
        << log.dump();
    ASSERT_EQ(tracks.size(), 1u) << "the second result is still taken";
    EXPECT_EQ(tracks.front().text, L"M XY 42");
}

TEST_F(EngineAnalyze, WithoutScenesNothingIsKeptAndWithoutTracksNothingReported)
{
    AddVehicle(Vehicle("B AB 123", kT0, 60, 100, 260, 100, 400000));
    engine_conf conf = AdapterConf();
    conf.scene_event = false;
    open(conf);
    feedFrames(0, 40);
    EXPECT_TRUE(scenes.empty());
    EXPECT_EQ(AsEngine(*adapter).getKeptFrames(), 0u);
    EXPECT_EQ(tracks.size(), 2u);

    tracks.clear();
    conf = AdapterConf();
    conf.track_event = false;
    open(conf);
    feedFrames(0, 40);
    EXPECT_TRUE(tracks.empty());
    ASSERT_EQ(scenes.count(FrameTs(0)), 1u);
    EXPECT_EQ(scenes.at(FrameTs(0)).items.size(), 1u);
}

TEST_F(EngineAnalyze, EnsemblesOfMoreThan128ResultsAreReadInBatches)
{
    // 130 plates in one frame, in a grid of 10 x 13.
    for (int row = 0; row < 13; ++row)
        for (int column = 0; column < 10; ++column)
            AddPlate(FrameTs(0), "B AB 123", 5 + column * 62, 5 + row * 26);
    open();
    feed(FrameTs(0));

    EXPECT_EQ(log.count(5, "analyze", "done: RaskensCount (ts:" + std::to_string(FrameTs(0)) + ", count:130)"), 1u)
        << log.dump();
    ASSERT_EQ(scenes.count(FrameTs(0)), 1u);
    EXPECT_EQ(scenes.at(FrameTs(0)).items.size(), 130u);
    ASSERT_EQ(tracks.size(), 130u);
    std::set<std::uint64_t> ids;
    for (const vrp_track& t : tracks)
        ids.insert(t.primary.front().id);
    EXPECT_EQ(ids.size(), 130u);
}

TEST_F(EngineAnalyze, TheAdapterLetsGoOfEverythingWhenItGoes)
{
    AddVehicle(Vehicle("B AB 123", kT0, 60, 100, 580, 100));
    open();
    const long blobsBefore = Tarvo::Support::Internal::BlobLiveCount();
    feedFrames(0, 20);
    scenes.clear();
    tracks.clear();
    // The recogniser's open track holds user data (with frames) and the
    // adapter its kept frames, until it goes.
    EXPECT_GT(Tarvo::Support::Internal::BlobLiveCount(), blobsBefore);
    EXPECT_GT(Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount(), 0);
    adapter.reset();
    EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), blobsBefore);
}

TEST_F(EngineAnalyze, AdaptersOfSeveralUnitsWorkAtTheSameTime)
{
    // Each unit's worker drives its own adapter; the script is shared.
    AddVehicle(Vehicle("B AB 123", kT0, 60, 100, 580, 100, 800000));
    constexpr int kUnits = 3;
    std::vector<std::unique_ptr<engine_like>> adapters;
    for (int i = 0; i < kUnits; ++i) {
        adapters.push_back(NewAdapter());
        ASSERT_NE(adapters.back(), nullptr);
    }
    std::vector<std::size_t> starts(kUnits, 0), finals(kUnits, 0), sceneCount(kUnits, 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < kUnits; ++i) {
        workers.emplace_back([&, i] {
            for (std::uint64_t k = 0; k <= 50; ++k) {
                const blob_ptr frame = GreyFrame(FrameTs(k));
                call_results r = Analyze(*adapters[i], frame.get());
                sceneCount[i] += r.scenes.size();
                for (const vrp_track& t : r.tracks)
                    (t.stat == 1 ? starts[i] : finals[i]) += 1;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    for (int i = 0; i < kUnits; ++i) {
        EXPECT_EQ(starts[i], 1u) << i;
        EXPECT_EQ(finals[i], 1u) << i;
        EXPECT_EQ(sceneCount[i], 51u - 7u) << i;
    }
}

} // namespace
