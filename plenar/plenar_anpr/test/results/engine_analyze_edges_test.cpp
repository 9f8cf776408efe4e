// The plate engine adapter end to end, at its edges: frames skipped or
// without an image, refused calls, unreadable results, events switched off,
// large ensembles, teardown and adapters side by side.
#include "engine_analyze_kit.h"

#include <gtest/gtest.h>

namespace {

using namespace analyze_testing;

// After one frame at FrameTs(0), a second frame with the same stamp and one a tick older are both
// skipped, because only a stamp newer than the last analysed one is taken.
TEST_F(EngineAnalyze, AFrameNotNewerThanTheLastIsSkippedAndLeavesNothingBehind)
{
    open();
    feed(FrameTs(0));
    // This is the user data count before the skipped frames; an unchanged count afterwards shows
    // that a skipped frame creates no user data.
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
    // min_ts all ones with max_ts 0 is the empty span, which a call answers when it saw no result.
    EXPECT_EQ(r.min_ts, kAllOnes);
    EXPECT_EQ(r.max_ts, 0u);
    EXPECT_EQ(Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount(), udata);
    // Skipped frames are neither numbered nor kept, so the frame number and kept frames both stay
    // at 1 from the first feed.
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
    // A frame without a recogniser image does not advance the last stamp, so the same stamp can be
    // analysed right after it.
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
    // A refused process still keeps the frame and records its stamp, so the next frame fed must be
    // newer.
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
    // The refused flush is logged under RaskprincProcess with the flush's own message, and the one
    // open track stays open because nothing was ended.
    EXPECT_EQ(RaskControlPlateOpenTracks(AsEngine(*adapter).getHandle()), 1) << "refused: nothing ended";
}

TEST_F(EngineAnalyze, AnUnreadableEnsembleOrResultIsPassedOver)
{
    AddPlate(FrameTs(0), "B AB 123", 100, 100);
    AddPlate(FrameTs(0), "M XY 42", 300, 100);
    AddPlate(FrameTs(1), "B AB 123", 100, 100);
    AddPlate(FrameTs(1), "M XY 42", 300, 100);
    open();

    // A refused ensemble read drops every result of that frame and is logged at level 1, while a
    // refused result read, below, drops only that result and is logged at level 2.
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
    // With scenes off no frame is kept, yet the vehicle still gives its start and final track.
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

// 13 rows of 10 plates, 62 pixels apart across and 26 pixels apart down, make 130 results in one
// ensemble, more than 128; every one must come through as its own scene item and as a track with a
// distinct id.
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
    // Destroying the adapter gives back every frame that it or its open track held.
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
                // Each worker uses only its own adapter and writes only its own index of each
                // counter vector, so no lock is needed.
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
        // 51 frames (0 to 50) are fed and the newest 7 are still kept, so each adapter answers 44
        // scenes.
        EXPECT_EQ(sceneCount[i], 51u - 7u) << i;
    }
}

} // namespace
