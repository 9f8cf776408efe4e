/*
 * Tests face scene blobs from the face scene factory. putSceneItem appends items, build moves them
 * into a blob, and each getItems call on the reader hands out an independent enumerator. An
 * enumerator starts before the first item with getCurrent null, steps through the items in
 * insertion order, stays null past the end, and starts over after reset. The fixture owns the
 * factory, and newBuilder makes builders with timestamp 70, ref "cam" and format "FACE/SCENE".
 */
#include "../blob_probe.h"

#include "tarvo/face_scene_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;
using Tarvo::face_scene_item_enumerator_like;
using Tarvo::rect2_i16;

class FaceScene : public BlobTest {
protected:
    destroyable_ptr<blob_builder_like> newBuilder()
    {
        auto* scenes = face<Tarvo::face_scene_factory_like>(factory.get(), "face_scene_factory_like");
        return destroyable_ptr<blob_builder_like>(scenes->createFaceSceneBuilder(70, "cam", "FACE/SCENE"));
    }

    destroyable_ptr<Tarvo::destroyable_like> factory{Tarvo::Support::BlobCreateFaceSceneFactory()};
};

TEST_F(FaceScene, ItemsEnumerateInCallOrder)
{
    struct item {
        std::uint64_t id;
        rect2_i16 bbox;
        float confidence;
    };
    // Negative coordinates and a repeated id 7 are stored as given.
    const item items[] = {
        {7, {1, 2, 30, 40}, 0.9f},
        {3, {-5, -6, 100, 200}, 0.1f},
        {7, {0, 0, 0, 0}, 0.5f}, // no duplicate check
    };
    auto builder = newBuilder();
    // builderFace also checks the builder's answers to the builder and destroyable names.
    auto* put = builderFace<Tarvo::face_scene_builder_like>(builder.get(), "face_scene_builder_like");
    for (const auto& i : items)
        ASSERT_EQ(put->putSceneItem(i.id, i.bbox, i.confidence), Tarvo::kS_OK);
    blob_ptr scene = own(builder->build());
    EXPECT_STREQ(scene->getFormat(), "FACE/SCENE");
    auto* reader = embeddedReader<Tarvo::face_scene_reader_like>(scene.get(), "face_scene_reader_like");

    destroyable_ptr<face_scene_item_enumerator_like> e(reader->getItems());
    ASSERT_TRUE(e);
    expectEnumeratorNames(e.get(), "face_scene_item_enumerator_like");
    EXPECT_EQ(e->getCurrent(), nullptr);
    // The second pass runs after reset and must give the same sequence again.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& i : items) {
            ASSERT_TRUE(e->moveNext());
            Tarvo::face_scene_item_like* current = e->getCurrent();
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current->getId(), i.id);
            EXPECT_EQ(current->getBbox(), i.bbox);
            EXPECT_EQ(current->getConfidence(), i.confidence);
            EXPECT_EQ(current->queryLike("face_scene_item_like"), current);
            EXPECT_EQ(current->queryLike("like"), current);
            // An item does not answer the scene's name.
            EXPECT_EQ(current->queryLike("face_scene_like"), nullptr);
        }
        EXPECT_FALSE(e->moveNext());
        EXPECT_EQ(e->getCurrent(), nullptr);
        e->reset(); // starts over
    }

    // The new enumerator starts at the first item, id 7, whatever state e is in.
    destroyable_ptr<face_scene_item_enumerator_like> other(reader->getItems());
    EXPECT_NE(other.get(), e.get()); // each call an independent enumerator
    ASSERT_TRUE(other->moveNext());
    EXPECT_EQ(other->getCurrent()->getId(), 7u);
}

TEST_F(FaceScene, EmptySceneEnumeratesNothing)
{
    // The temporary builder is destroyed at the end of this statement; the built blob outlives it.
    blob_ptr scene = own(newBuilder()->build());
    auto* reader = face<Tarvo::face_scene_reader_like>(scene->createReader(), "face_scene_reader_like");
    destroyable_ptr<face_scene_item_enumerator_like> e(reader->getItems());
    EXPECT_FALSE(e->moveNext());
    EXPECT_EQ(e->getCurrent(), nullptr);
}

TEST_F(FaceScene, BuildMovesTheItemsOut)
{
    auto builder = newBuilder();
    auto* put = face<Tarvo::face_scene_builder_like>(builder.get(), "face_scene_builder_like");
    put->putSceneItem(1, {0, 0, 1, 1}, 1.0f);
    blob_ptr first = own(builder->build());
    // After the first build took the item, the second build gives a scene with no items.
    blob_ptr second = own(builder->build());
    auto count = [](Tarvo::blob_like* b) {
        auto* r = face<Tarvo::face_scene_reader_like>(b->createReader(), "face_scene_reader_like");
        destroyable_ptr<face_scene_item_enumerator_like> e(r->getItems());
        int n = 0;
        while (e->moveNext())
            ++n;
        return n;
    };
    EXPECT_EQ(count(first.get()), 1);
    EXPECT_EQ(count(second.get()), 0);
}

} // namespace
