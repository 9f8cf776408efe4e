/*
 * Tests _T_try_merge_tracks(dst, src, allowUnordered), which moves the observations of src into
 * dst and returns whether it did so. On success src is left empty, and on refusal both lists are
 * left exactly as they were. With allowUnordered false, src must not start before dst's last time
 * stamp; with it true, the observations are sorted in by time. When both lists share a time stamp,
 * only one observation survives. The lists are built with the kit's obs(ts, weight, id) and
 * obsList, and are read back through timestamps().
 */
#include "observation_kit.h"

#include "tarvo/support/anpr_unit/track/try_merge_tracks.h"

namespace {

using namespace observation_testing;
using Tarvo::Support::AnprUnit::_T_try_merge_tracks;

// One table row: dst and src are the inputs, allowUnordered is the third argument, merged is the
// expected return value, and dstAfter and srcAfter are the time stamps each list must hold
// afterwards.
struct merge_case {
    const char* name;
    std::vector<vrp_static> dst;
    std::vector<vrp_static> src;
    bool allowUnordered;
    bool merged;
    std::vector<std::uint64_t> dstAfter;
    std::vector<std::uint64_t> srcAfter;
};

TEST(TryMergeTracks, TimeOrderRules)
{
    // The equal-edge case shows that a shared boundary is allowed and collapses: {10,20} plus
    // {20,30} gives {10,20,30}. In the interleaved case, src's first stamp 20 lies before dst's
    // last stamp 30, so with allowUnordered false it is refused.
    const std::vector<merge_case> cases = {
        {"empty source", obsList({1, 2}), {}, false, true, {1, 2}, {}},
        {"empty target takes the source", {}, obsList({3, 4}), false, true, {3, 4}, {}},
        {"source after target", obsList({10, 20}), obsList({30, 40}), false, true, {10, 20, 30, 40}, {}},
        {"source starts where target ends", obsList({10, 20}), obsList({20, 30}), false, true, {10, 20, 30}, {}},
        {"overlap refused", obsList({30, 40}), obsList({10, 20}), false, false, {30, 40}, {10, 20}},
        {"overlap sorted in", obsList({30, 40}), obsList({10, 20}), true, true, {10, 20, 30, 40}, {}},
        {"interleaved sorted in", obsList({10, 30}), obsList({20, 40}), true, true, {10, 20, 30, 40}, {}},
        {"interleaved refused", obsList({10, 30}), obsList({20, 40}), false, false, {10, 30}, {20, 40}},
    };
    // Each case is taken by value, so the call changes a copy and the const table stays intact for
    // the checks.
    for (merge_case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_T_try_merge_tracks(c.dst, c.src, c.allowUnordered), c.merged);
        EXPECT_EQ(timestamps(c.dst), c.dstAfter);
        EXPECT_EQ(timestamps(c.src), c.srcAfter);
    }
}

// A refused merge leaves both lists exactly as they were, not only their
// time stamps.
TEST(TryMergeTracks, RefusedMergeChangesNothing)
{
    std::vector<vrp_static> dst = {obs(30, 1, 7), obs(40, 2, 7)};
    std::vector<vrp_static> src = {obs(10, 3, 8)};
    const auto dstBefore = dst;
    const auto srcBefore = src;
    // src starts at 10, before dst's last stamp 40, and unordered merging is off, so the merge is
    // refused.
    EXPECT_FALSE(_T_try_merge_tracks(dst, src, false));
    ASSERT_EQ(dst.size(), dstBefore.size());
    // memcmp compares whole structs byte by byte, so it also catches changes to fields that
    // timestamps() does not show.
    EXPECT_EQ(std::memcmp(dst.data(), dstBefore.data(), dst.size() * sizeof(vrp_static)), 0);
    ASSERT_EQ(src.size(), 1u);
    EXPECT_EQ(std::memcmp(src.data(), srcBefore.data(), sizeof(vrp_static)), 0);
}

TEST(TryMergeTracks, LoneLaterObservationTakesTheTrackId)
{
    std::vector<vrp_static> dst = {obs(30, 0, 5), obs(40, 0, 6)};
    std::vector<vrp_static> one = {obs(50, 0, 99)};
    // A single later observation is appended with the id of dst's last observation: 6, not its own
    // 99 and not the first id 5.
    ASSERT_TRUE(_T_try_merge_tracks(dst, one, false));
    ASSERT_EQ(dst.size(), 3u);
    EXPECT_EQ(dst[2].id, 6u);

    // Two later observations keep their own identifiers.
    std::vector<vrp_static> two = {obs(60, 0, 98), obs(70, 0, 97)};
    // A source of two or more later observations keeps its own ids.
    ASSERT_TRUE(_T_try_merge_tracks(dst, two, false));
    EXPECT_EQ(dst[3].id, 98u);
    EXPECT_EQ(dst[4].id, 97u);
}

TEST(TryMergeTracks, SharedTimeStampKeepsTheHeavierObservation)
{
    struct row {
        std::uint8_t targetWeight;
        std::uint8_t sourceWeight;
        std::uint64_t keptId;
    };
    // Rows: target weight 10 against source 20 keeps the source's id 2; 20 against 10 keeps the
    // target's id 1; a 15/15 tie keeps the target's id 1. The surviving weight is always the
    // larger one.
    for (const row r : {row{10, 20, 2}, row{20, 10, 1}, row{15, 15, 1}}) {
        SCOPED_TRACE(::testing::Message() << int(r.targetWeight) << " vs " << int(r.sourceWeight));
        std::vector<vrp_static> dst = {obs(30, 0, 1), obs(40, r.targetWeight, 1)};
        std::vector<vrp_static> src = {obs(40, r.sourceWeight, 2), obs(50, 0, 2)};
        ASSERT_TRUE(_T_try_merge_tracks(dst, src, false));
        EXPECT_EQ(timestamps(dst), (std::vector<std::uint64_t>{30, 40, 50}));
        EXPECT_EQ(dst[1].id, r.keptId);
        EXPECT_EQ(dst[1].weight, std::max(r.targetWeight, r.sourceWeight));
        EXPECT_TRUE(src.empty());
    }
}

TEST(TryMergeTracks, ListIntoItselfIsLeftAlone)
{
    std::vector<vrp_static> list = obsList({10, 20});
    // Passing the same vector as both arguments returns true and leaves it unchanged, neither
    // doubled nor emptied.
    EXPECT_TRUE(_T_try_merge_tracks(list, list, true));
    EXPECT_EQ(timestamps(list), (std::vector<std::uint64_t>{10, 20}));
}

} // namespace
