/*
 * Tests the ANPR scene blob that Blob__CreateAnprScene builds from a vrp_scene: its blob fields,
 * its embedded reader, the item enumerator and each item view, and the points enumerator of an
 * item's trajectory. The helpers derive every item field from the item's id, so a test can check
 * each field it reads back against the id it put in. Every enumerator is driven by moveNext and
 * then getCurrent. getCurrent answers null before the first move and after the end, and reset
 * starts the walk over. Further tests check that trajectories shared by items live exactly as long
 * as the scene, that items and points are capped at what a position can reach, and how
 * SceneItemDirection reads a trajectory.
 */
#include "anpr_blob_kit.h"

#include "tarvo/support/anpr_unit/blob/plate_direction.h"
#include "tarvo/support/anpr_unit/blob/vrpb_scene_create.h"

#include <plenar_testing/log_capture.h>

namespace {

using namespace anpr_blob_testing;
using namespace Tarvo::Support::AnprUnit;
using Tarvo::anpr_scene_item_enumerator_like;
using Tarvo::anpr_scene_item_like;
using Tarvo::anpr_scene_item_point_enumerator_like;
using Tarvo::anpr_scene_reader_like;
using Tarvo::point2;
using Tarvo::quad2_i16;
using Tarvo::rect2_i16;

// The points are held by a shared pointer so that several items, or a test's weak_ptr, can hold
// the same trajectory.
std::shared_ptr<vrp_trajectory> trajectory(std::initializer_list<point2<short>> points)
{
    return std::make_shared<vrp_trajectory>(points);
}

vrp_scene_item item(std::uint64_t id, std::wstring text, std::shared_ptr<const vrp_trajectory> points)
{
    vrp_scene_item i;
    i.id = id;
    // The id, narrowed to short, goes into the quad's first corner and the car rectangle's first
    // field. Item 41 therefore reads back the quad {{41,1},{2,3},{4,5},{6,7}} and the rectangle
    // {41,20,30,40}.
    const short s = static_cast<short>(id);
    i.quad = {{{s, 1}, {2, 3}, {4, 5}, {6, 7}}};
    i.car_rect = {s, 20, 30, 40};
    i.points = std::move(points);
    i.text = std::move(text);
    // The id is shifted above the low 20 bits and the confidence is 50.5 plus the id, so item 41
    // answers 41 << 20 from getTemplate and 91.5 from getConfidence.
    i.template_code = static_cast<std::uint32_t>(id) << 20;
    i.confidence = 50.5f + static_cast<float>(id);
    return i;
}

// The items get ids 0 to count-1 and texts T0, T1 and so on, and all of them share one
// single-point trajectory, so a scene of 300 items still holds a single vector.
vrp_scene sceneOf(std::size_t count, std::uint8_t stat = 1, std::uint8_t engineRef = 0)
{
    vrp_scene scene;
    scene.stat = stat;
    scene.engine_ref = engineRef;
    auto shared = trajectory({{1, 1}});
    for (std::size_t i = 0; i < count; ++i)
        scene.items.push_back(item(i, L"T" + std::to_wstring(i), shared));
    return scene;
}

// The scene is moved in, and the returned blob is kept through adopt. The lifetime test relies on
// a reset of this blob_ptr alone ending the scene.
blob_ptr newScene(std::uint64_t ts, std::string ref, vrp_scene scene)
{
    return blob_ptr::adopt(Blob__CreateAnprScene(ts, std::move(ref), std::move(scene)));
}

class AnprScene : public ObservationTest {};

TEST_F(AnprScene, BlobFieldsAndReader)
{
    // With zero items, stat 3 and engine ref 7, the reader must still report the scene's own
    // numbers when there is nothing to enumerate.
    blob_ptr scene = newScene(123456, "cam-1/42", sceneOf(0, 3, 7));
    EXPECT_STREQ(scene->getFormat(), "ANPR/SCENE");
    EXPECT_STREQ(scene->getRef(), "cam-1/42");
    EXPECT_EQ(scene->getTs(), 123456u);
    EXPECT_EQ(scene->queryLike("blob_like"), static_cast<void*>(scene.get()));
    auto* reader = embeddedReader<anpr_scene_reader_like>(scene.get(), "anpr_scene_reader_like");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getEngineRef(), 7);
    EXPECT_EQ(reader->getEngineStat(), 3);
    destroyable_ptr<anpr_scene_item_enumerator_like> items(reader->getItems());
    ASSERT_TRUE(items);
    // An empty enumerator has no current item before its first move, and that first move already
    // reports the end.
    EXPECT_EQ(items->getCurrent(), nullptr);
    EXPECT_FALSE(items->moveNext());
    EXPECT_EQ(items->getCurrent(), nullptr);
}

TEST_F(AnprScene, ItemsInOrderAndAgainAfterReset)
{
    vrp_scene content;
    content.stat = 1;
    content.items.push_back(item(41, L"AB123", trajectory({{30, 30}, {28, 20}})));
    // The second item has non-Latin letters in its text, which must come back unchanged as wide
    // characters, and it has no trajectory at all.
    content.items.push_back(item(42, L"\u0411\u0412777", nullptr));
    blob_ptr scene = newScene(1, "r", std::move(content));
    auto* reader = embeddedReader<anpr_scene_reader_like>(scene.get(), "anpr_scene_reader_like");
    destroyable_ptr<anpr_scene_item_enumerator_like> items(reader->getItems());
    ASSERT_TRUE(items);
    expectEnumeratorNames(items.get(), "anpr_scene_item_enumerator_like");

    // The second pass runs after reset and must see the same two items with the same fields.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(items->getCurrent(), nullptr);
        ASSERT_TRUE(items->moveNext());
        anpr_scene_item_like* first = items->getCurrent();
        ASSERT_NE(first, nullptr);
        expectItemNames(first, "anpr_scene_item_like");
        EXPECT_EQ(first->getId(), 41u);
        quad2_i16 quad{};
        first->getQuad(&quad);
        EXPECT_EQ(quad, (quad2_i16{{{41, 1}, {2, 3}, {4, 5}, {6, 7}}}));
        rect2_i16 rect{};
        first->getCarRect(&rect);
        EXPECT_EQ(rect, (rect2_i16{41, 20, 30, 40}));
        EXPECT_EQ(std::wstring(first->getText()), L"AB123");
        EXPECT_EQ(first->getTemplate(), 41u << 20);
        EXPECT_FLOAT_EQ(first->getConfidence(), 91.5f);
        // The trajectory is newest first: y is 30 now against 20 before, a move of 10 down the
        // image, so the item's direction is down.
        EXPECT_EQ(first->getDirection(), Tarvo::kAnprDirectionDown);

        ASSERT_TRUE(items->moveNext());
        anpr_scene_item_like* second = items->getCurrent();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getId(), 42u);
        EXPECT_EQ(std::wstring(second->getText()), L"\u0411\u0412777");
        EXPECT_EQ(second->getDirection(), Tarvo::kAnprDirectionNone); // no trajectory
        // An item without a trajectory still hands out a points enumerator, and that enumerator is
        // empty from its first move.
        destroyable_ptr<anpr_scene_item_point_enumerator_like> none(second->getPoints());
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->moveNext());
        EXPECT_EQ(none->getCurrent(), nullptr);

        EXPECT_FALSE(items->moveNext());
        EXPECT_EQ(items->getCurrent(), nullptr);
        items->reset();
    }
}

TEST_F(AnprScene, PointsNewestFirstOutliveTheItemView)
{
    vrp_scene content;
    content.items.push_back(item(1, L"A", trajectory({{30, 30}, {29, 25}, {28, 20}})));
    content.items.push_back(item(2, L"B", trajectory({{5, 5}})));
    blob_ptr scene = newScene(1, "r", std::move(content));
    auto* reader = embeddedReader<anpr_scene_reader_like>(scene.get(), "anpr_scene_reader_like");
    destroyable_ptr<anpr_scene_item_enumerator_like> items(reader->getItems());
    ASSERT_TRUE(items->moveNext());
    destroyable_ptr<anpr_scene_item_point_enumerator_like> points(items->getCurrent()->getPoints());
    ASSERT_TRUE(points);
    expectEnumeratorNames(points.get(), "anpr_scene_item_point_enumerator_like");
    // The item view moves on and the item enumerator ends; the points stay.
    ASSERT_TRUE(items->moveNext());
    (void)items->getCurrent();
    items.reset();

    // Points come out in the trajectory's own order, which is newest first, and reset restarts
    // them for the second pass.
    const std::vector<point2<short>> expected = {{30, 30}, {29, 25}, {28, 20}};
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(points->getCurrent(), nullptr);
        // drain asks for three more moves past the end, and none of them may yield a point.
        std::size_t seen = drain(points.get(), 3, [&](std::size_t i, const point2<short>* p) {
            EXPECT_EQ(*p, expected[i]) << "point " << i;
        });
        EXPECT_EQ(seen, expected.size());
        points->reset();
    }
}

TEST_F(AnprScene, ItemsShareTheirTrajectoryUntilTheLastGoes)
{
    auto shared = trajectory({{1, 2}, {3, 4}});
    std::weak_ptr<vrp_trajectory> watch = shared;
    vrp_scene content;
    content.items.push_back(item(1, L"A", shared));
    content.items.push_back(item(2, L"A", shared));
    // Once both items hold copies and the helper's pointer is reset, the scene's items are the
    // only owners, so watch follows the trajectory's life through the scene alone.
    shared.reset();
    blob_ptr scene = newScene(1, "r", std::move(content));
    EXPECT_FALSE(watch.expired());
    scene.reset();
    // Destroying the blob drops the last owner of the shared trajectory.
    EXPECT_TRUE(watch.expired());
}

// An 8-bit position stands before the first item at 255 and cannot name a
// 256th: a scene of 300 items enumerated 255 items and then started over
// with the first. The scene keeps what can be reached, says so, and its
// enumerator stays at the end once there.
TEST_F(AnprScene, ItemsPastTheEnumerableAreDroppedAtCreation)
{
    plenar_testing::log_capture log;
    // 300 items meet a cap of 254. The level-2 warning names the timestamp, the number of items
    // given and the cap.
    blob_ptr scene = newScene(5, "r", sceneOf(300));
    EXPECT_TRUE(log.has(2, "Blob__CreateAnprScene", "warn: scene items dropped (ts:5, items:300, max:254)"))
        << log.dump();
    auto* reader = embeddedReader<anpr_scene_reader_like>(scene.get(), "anpr_scene_reader_like");
    destroyable_ptr<anpr_scene_item_enumerator_like> items(reader->getItems());
    // The 600 extra moves check that the enumerator stays at the end rather than wrapping back to
    // item 0, and each id read must equal its index.
    std::size_t seen = drain(items.get(), 600, [](std::size_t i, anpr_scene_item_like* current) {
        EXPECT_EQ(current->getId(), i);
    });
    EXPECT_EQ(seen, vrpb_scene::kMaxItems);
    EXPECT_EQ(vrpb_scene::kMaxItems, 254u);

    log.clear();
    // Exactly 254 items is within the cap, so nothing is logged and all are enumerated. Here the
    // reader is reached through createReader instead of the embedded reader.
    blob_ptr full = newScene(6, "r", sceneOf(254));
    EXPECT_EQ(log.countContaining("dropped"), 0u);
    destroyable_ptr<anpr_scene_item_enumerator_like> all(
        static_cast<anpr_scene_reader_like*>(full->createReader()->queryLike("anpr_scene_reader_like"))->getItems());
    EXPECT_EQ(drain(all.get(), 300, [](std::size_t, anpr_scene_item_like*) {}), 254u);
}

// Trajectories are shared vectors the scene does not build; one longer than
// a 16-bit position reaches is shown up to what it can reach, never wrapped.
TEST_F(AnprScene, PointEnumerationNeverWraps)
{
    // 70000 equal points follow a distinct first one. If the position wrapped past its range, that
    // first point would be counted a second time.
    auto longTrajectory = std::make_shared<vrp_trajectory>(70000, point2<short>{1, 1});
    (*longTrajectory)[0] = {7, 7};
    vrp_scene content;
    content.items.push_back(item(1, L"A", longTrajectory));
    blob_ptr scene = newScene(1, "r", std::move(content));
    auto* reader = embeddedReader<anpr_scene_reader_like>(scene.get(), "anpr_scene_reader_like");
    destroyable_ptr<anpr_scene_item_enumerator_like> items(reader->getItems());
    ASSERT_TRUE(items->moveNext());
    destroyable_ptr<anpr_scene_item_point_enumerator_like> points(items->getCurrent()->getPoints());
    std::size_t firstPoints = 0;
    std::size_t seen = drain(points.get(), 70000, [&](std::size_t, const point2<short>* p) {
        firstPoints += (p->x == 7);
    });
    // 65534 is the most a 16-bit position reaches, because 65535 stands before the first point.
    EXPECT_EQ(seen, 65534u);
    EXPECT_EQ(firstPoints, 1u);
}

TEST(SceneItemDirection, OldestPointAgainstTwentyNewer)
{
    // count points, 10 apart, so the newest lies 10 × (count − 1) below the oldest.
    auto straightDown = [](std::size_t count) {
        vrp_trajectory t;
        for (std::size_t i = 0; i < count; ++i)
            t.push_back({0, static_cast<short>(1000 - 10 * i)}); // newest first: y shrinks into the past
        return t;
    };
    // This trajectory has 25 points, and its newest point is set level with the oldest. The
    // expected answer is still down because a long track compares its oldest point with the one 20
    // newer.
    vrp_trajectory jumpBack = straightDown(25);
    jumpBack[0].y = jumpBack[24].y; // the newest point alone is level with the oldest

    struct row {
        const char* name;
        vrp_trajectory points;
        int direction;
    };
    const row rows[] = {
        {"one point", {{5, 100}}, Tarvo::kAnprDirectionNone},
        {"down by 10", {{0, 110}, {0, 100}}, Tarvo::kAnprDirectionDown},
        {"up by 10", {{0, 100}, {0, 110}}, Tarvo::kAnprDirectionUp},
        {"down by 2 is still", {{0, 102}, {0, 100}}, Tarvo::kAnprDirectionNone},
        {"up by 2 is still", {{0, 98}, {0, 100}}, Tarvo::kAnprDirectionNone},
        {"down by 3", {{0, 103}, {0, 100}}, Tarvo::kAnprDirectionDown},
        {"long track compares 20 newer, not the newest", jumpBack, Tarvo::kAnprDirectionDown},
        {"20 points compare the newest", straightDown(20), Tarvo::kAnprDirectionDown},
    };
    for (const row& r : rows)
        EXPECT_EQ(SceneItemDirection(&r.points), r.direction) << r.name;
    // A null or an empty trajectory gives no direction instead of failing.
    EXPECT_EQ(SceneItemDirection(nullptr), Tarvo::kAnprDirectionNone);
    const vrp_trajectory empty;
    EXPECT_EQ(SceneItemDirection(&empty), Tarvo::kAnprDirectionNone);
}

} // namespace
