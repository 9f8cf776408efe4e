// The plate engine adapter end to end: real grey frames through the
// recognition library stand-in, which tracks scripted vehicles and calls the
// adapter's tracking callbacks and user-data functions; the adapter answers
// scenes and tracks: vehicles crossing, refused tracks, flushes.
#include "engine_analyze_kit.h"

#include <gtest/gtest.h>

namespace {

using namespace analyze_testing;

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

} // namespace
