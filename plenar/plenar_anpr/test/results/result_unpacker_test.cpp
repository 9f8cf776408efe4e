// Which results of an ensemble the adapter takes, and what a taken result
// gives: the observation span, scene items (scenes on) and reports (tracks
// on).
#include "../../src/engine/result_unpacker.h"

#include "results_kit.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace results_testing;
using plenar_testing::log_capture;
using Tarvo::Support::AnprUnit::result_unpacker;
using Tarvo::Support::AnprUnit::unpack_rules;

class ResultUnpacker : public ResultsTest {
protected:
    // Unpacks `records` as one ensemble, for observations newer than hw_ts.
    void unpack(const std::vector<const rask_result_info*>& records, std::uint64_t hw_ts = 0,
                unpack_rules rules = {3, true, true, 45, 0})
    {
        // The unpacker writes into the fixture's scenes, tracks and span, and takes the records in
        // the order given, as one ensemble.
        result_unpacker unpacker(rules, hw_ts, scenes, tracks, min_ts, max_ts);
        for (const rask_result_info* r : records)
            unpacker.take(*r);
    }

    blob_ptr frame = bare_frame::make(1);
    engine_scenes scenes;
    engine_tracks tracks;
    // The value 77 is neither of the empty-span values, so the tests show the unpacker overwrites
    // both, even with no records.
    std::uint64_t min_ts = 77; // reset by the unpacker
    std::uint64_t max_ts = 77;
    log_capture log;
};

TEST_F(ResultUnpacker, AResultGivesItsSpanItsSceneItemsAndItsStart)
{
    udata_ptr u = NewUdata(frame.get());
    u->primary = ObsList({2000, 3000});
    u->secondary = ObsList({1500, 3500});
    const auto r = Result(u.get());
    // The span covers both lists (1500 to 3500). Only 3000 and 3500 are strictly newer than 2000,
    // so only they get scenes. The track takes engine_ref 3 from the rules' first value.
    unpack({r.get()}, 2000);

    EXPECT_EQ(min_ts, 1500u);
    EXPECT_EQ(max_ts, 3500u);
    EXPECT_EQ(scenes.size(), 2u) << "3000 and 3500: newer than 2000";
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks.front().stat, 1);
    EXPECT_EQ(tracks.front().engine_ref, 3);
    EXPECT_EQ(log.lines().size(), 0u) << log.dump();
}

TEST_F(ResultUnpacker, WithoutResultsTheSpanIsEmpty)
{
    unpack({});
    EXPECT_EQ(min_ts, kAllOnes);
    EXPECT_EQ(max_ts, 0u);
}

TEST_F(ResultUnpacker, ResultsToIgnoreOrWithoutUsableUserDataArePassedOver)
{
    udata_ptr good = NewUdata(frame.get());
    good->primary = ObsList({5000});
    udata_ptr onlySecondary = NewUdata(frame.get());
    onlySecondary->secondary = ObsList({1000, 2000});

    struct skip_case {
        const char* name;
        std::unique_ptr<rask_result_info> record;
        const char* message; // level 1 under "unpackEnsemble", or null
    };
    // Flags 4 and 8 are skipped silently. A record with no user data, or with an empty primary
    // list, is skipped with a level-1 message naming the list sizes.
    skip_case cases[] = {
        {"flag 4", Result(good.get(), 1, 0x4u), nullptr},
        {"flag 8", Result(good.get(), 2, 0x8u | RASK_RESULT_F_ENDED), nullptr},
        {"no user data", Result(nullptr, 3), "fail: invalid spec-data"},
        {"no primary", Result(onlySecondary.get(), 4), "fail: invalid spec-data (pri-size=0, sec-size=2)"},
    };
    for (skip_case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        unpack({c.record.get()});
        EXPECT_TRUE(scenes.empty());
        EXPECT_TRUE(tracks.empty());
        EXPECT_EQ(max_ts, 0u) << "no span";
        if (c.message != nullptr) {
            EXPECT_TRUE(log.has(1, "unpackEnsemble", c.message)) << log.dump();
        } else {
            EXPECT_EQ(log.lines().size(), 0u) << log.dump();
        }
        // A taken result sets its user data's state to 1, as the twice-met test shows, so 0 here
        // proves nothing touched it.
        EXPECT_EQ(good->state, 0) << "an ignored result leaves the track as it was";
    }
}

TEST_F(ResultUnpacker, ATrackMetTwiceInOneEnsembleCountsOnceTheFirstWins)
{
    udata_ptr first = NewUdata(frame.get());
    first->primary = ObsList({1000, 2000});
    udata_ptr second = NewUdata(frame.get());
    second->primary = ObsList({1000, 2000, 9000});
    const auto a = Result(first.get(), 5);
    const auto b = Result(second.get(), 5);
    // Both records carry track id 5, so only the first is used. Its 1000 and 2000 give the scenes
    // and the span, and the second's 9000 never shows.
    unpack({a.get(), b.get()});

    EXPECT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes.at(1000).items.size(), 1u);
    EXPECT_EQ(max_ts, 2000u) << "the second result is not looked at";
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(second->state, 0);
}

TEST_F(ResultUnpacker, ScenesAndTracksFollowTheirSwitches)
{
    struct switch_case {
        bool scenes_on;
        bool tracks_on;
        std::size_t scenes;
        std::size_t tracks;
    };
    const switch_case cases[] = {{true, true, 1, 1}, {false, true, 0, 1}, {true, false, 1, 0}, {false, false, 0, 0}};
    for (const switch_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scenes_on << c.tracks_on);
        scenes.clear();
        tracks.clear();
        udata_ptr u = NewUdata(frame.get());
        u->primary = ObsList({1000});
        const auto r = Result(u.get());
        // The rules' first value is 0 here. Only the two switches vary between the cases.
        unpack({r.get()}, 0, {0, c.scenes_on, c.tracks_on, 45, 0});
        EXPECT_EQ(scenes.size(), c.scenes);
        EXPECT_EQ(tracks.size(), c.tracks);
        EXPECT_EQ(max_ts, 1000u) << "the span is kept either way";
    }
}

TEST_F(ResultUnpacker, NothingNewerThanWhatWasReportedGivesNoScene)
{
    udata_ptr u = NewUdata(frame.get());
    u->primary = ObsList({1000, 2000});
    const auto r = Result(u.get());
    // An observation at exactly hw_ts is not newer. No scene is built, yet the track is still
    // reported.
    unpack({r.get()}, 2000);
    EXPECT_TRUE(scenes.empty());
    EXPECT_EQ(tracks.size(), 1u);
}

} // namespace
