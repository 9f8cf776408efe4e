// How one result adds its plates to the scenes: the newest-first walk over
// both observation lists, items only for observations newer than what was
// reported, and the shared trajectory of plate centres.
#include "../../src/engine/scene_building.h"

#include "results_kit.h"

#include <gtest/gtest.h>

namespace {

using namespace results_testing;
using Tarvo::point2;
using Tarvo::quad2_i16;
using Tarvo::Support::AnprUnit::_T_build_scene;
using Tarvo::Support::AnprUnit::_T_plate_centre;
using Tarvo::Support::AnprUnit::kTrajectoryMax;

quad2_i16 Quad(short x0, short y0, short x1, short y1, short x2, short y2, short x3, short y3)
{
    return {{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}};
}

TEST(PlateCentre, IsHalfwayBetweenTheOuterCornersCutTowardZero)
{
    struct centre_case {
        quad2_i16 quad;
        point2<short> centre;
    };
    const centre_case cases[] = {
        {Quad(10, 20, 50, 22, 52, 40, 8, 38), {30, 30}},
        // Odd sums are cut toward zero, on both sides of it.
        {Quad(0, 0, 5, 0, 5, 5, 0, 5), {2, 2}},
        {Quad(-5, -5, 0, -5, 0, 0, -5, 0), {-2, -2}},
        // A plate far right and low in a very large image: the sums need
        // more than 16 bits, the centre does not.
        {Quad(20000, 30000, 20100, 30000, 20100, 30020, 20000, 30020), {20050, 30010}},
        {Quad(-32000, -32000, -31900, -32000, -31900, -31980, -32000, -31980), {-31950, -31990}},
    };
    for (const centre_case& c : cases) {
        const point2<short> got = _T_plate_centre(c.quad);
        EXPECT_EQ(got.x, c.centre.x);
        EXPECT_EQ(got.y, c.centre.y);
    }
}

class SceneBuilding : public ResultsTest {
protected:
    // Builds the scenes of the result, for observations newer than `hw_ts`.
    void build(std::uint64_t hw_ts)
    {
        auto r = Result(udata.get(), 42, 0, 77.0f, L"KZ555");
        r->spec.template_code = 398u << 20;
        _T_build_scene(r->spec, *udata, hw_ts, scenes);
    }

    // The trajectory the items share, as x coordinates of the centres.
    std::vector<short> trajectoryXs() const
    {
        std::vector<short> xs;
        if (scenes.empty() || scenes.begin()->second.items.empty())
            return xs;
        for (const auto& p : *scenes.begin()->second.items.front().points)
            xs.push_back(p.x);
        return xs;
    }

    blob_ptr frame = bare_frame::make(1);
    udata_ptr udata = NewUdata(frame.get());
    engine_scenes scenes;
};

TEST_F(SceneBuilding, ObservationsNewerThanWhatWasReportedBecomeItemsOfTheirScenes)
{
    udata->primary = ObsList({1100, 1200, 1300});
    build(1100);

    ASSERT_EQ(scenes.size(), 2u);
    ASSERT_EQ(scenes.count(1200), 1u);
    ASSERT_EQ(scenes.count(1300), 1u);
    for (const auto& [ts, scene] : scenes) {
        ASSERT_EQ(scene.items.size(), 1u);
        const auto& item = scene.items.front();
        EXPECT_EQ(item.id, 42u);
        EXPECT_EQ(item.quad, Obs(ts).quad);
        EXPECT_EQ(item.car_rect, Obs(ts).car_rect);
        EXPECT_EQ(item.text, L"KZ555");
        EXPECT_EQ(item.template_code, 398u << 20);
        EXPECT_EQ(item.confidence, 77.0f);
        EXPECT_FALSE(scene.frame) << "frames join later";
    }
    // One trajectory for the result, newest centre first (Obs(ts) is
    // centred at x = ts % 1000 + 20), the observation already reported
    // included.
    EXPECT_EQ(scenes.at(1200).items.front().points, scenes.at(1300).items.front().points);
    EXPECT_EQ(trajectoryXs(), (std::vector<short>{320, 220, 120}));
}

TEST_F(SceneBuilding, TheTrajectoryRunsNewestFirstThroughBothLists)
{
    udata->primary = ObsList({1100, 1300});
    udata->secondary = ObsList({1200, 1400});
    build(0);
    // Centres of Obs(ts) lie at x = ts % 1000 + 20.
    EXPECT_EQ(trajectoryXs(), (std::vector<short>{420, 320, 220, 120}));
    EXPECT_EQ(scenes.size(), 4u);
}

TEST_F(SceneBuilding, AtASharedTimeStampTheHeavierReadingStandsForAll)
{
    // A primary and two secondary observations at 1200, told apart by their
    // first corner. The walk meets the primary one first, then the
    // secondary ones from the end of their list.
    struct weight_case {
        std::uint8_t primary;
        std::uint8_t later;   // the last secondary observation, met second
        std::uint8_t earlier; // met third
        short winner_x0;
    };
    const weight_case cases[] = {
        {100, 200, 0, 230},   // a heavier secondary reading replaces the primary one
        {100, 100, 100, 200}, // equal weights: the primary one
        {100, 50, 150, 240},  // the heaviest of all, wherever it is
        {100, 150, 150, 230}, // equal secondary ones: the one met first
    };
    for (const weight_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.primary} << "/" << int{c.later} << "/" << int{c.earlier});
        scenes.clear();
        udata->primary = {Obs(1200, c.primary)};
        vrp_static later = Obs(1200, c.later);
        later.quad.points[0].x = 230;
        vrp_static earlier = Obs(1200, c.earlier);
        earlier.quad.points[0].x = 240;
        udata->secondary = {earlier, later};
        build(0);
        ASSERT_EQ(scenes.size(), 1u);
        ASSERT_EQ(scenes.at(1200).items.size(), 1u);
        EXPECT_EQ(scenes.at(1200).items.front().quad.points[0].x, c.winner_x0);
        EXPECT_EQ(trajectoryXs().size(), 1u) << "one sighting, one point";
    }
}

TEST_F(SceneBuilding, SecondaryObservationsOlderThanThePrimaryListAreLeftOut)
{
    udata->primary = ObsList({1300, 1400});
    udata->secondary = ObsList({1100, 1200, 1500});
    build(0);
    EXPECT_EQ(trajectoryXs(), (std::vector<short>{520, 420, 320}));
    EXPECT_EQ(scenes.count(1100), 0u);
    EXPECT_EQ(scenes.count(1200), 0u);
}

TEST_F(SceneBuilding, ItemsOfSeveralResultsShareTheirScenes)
{
    udata->primary = ObsList({1000, 2000});
    build(0);
    udata_ptr other = NewUdata(frame.get());
    other->primary = ObsList({2000, 3000});
    auto r = Result(other.get(), 43);
    _T_build_scene(r->spec, *other, 0, scenes);

    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes.at(2000).items.size(), 2u);
    EXPECT_NE(scenes.at(2000).items[0].points, scenes.at(2000).items[1].points);
    EXPECT_EQ(scenes.at(2000).items[1].id, 43u);
}

TEST_F(SceneBuilding, TheTrajectoryHoldsAtMost300Points)
{
    // 310 observations, all new: every one gets its item, the trajectory
    // only the newest 300 centres.
    for (std::uint64_t i = 0; i < 310; ++i)
        udata->primary.push_back(Obs(10000 + i));
    build(0);
    EXPECT_EQ(scenes.size(), 301u) << "the walk stops when the trajectory is full";
    const auto& points = *scenes.rbegin()->second.items.front().points;
    ASSERT_EQ(points.size(), kTrajectoryMax);
    EXPECT_EQ(points.front().x, static_cast<short>((10309 % 1000) + 20));
    EXPECT_EQ(points.back().x, static_cast<short>((10010 % 1000) + 20));
    EXPECT_EQ(points.capacity(), kTrajectoryMax);
}

} // namespace
