/*
 * Checks blob_recorder by pushing one 4x4 grey frame through its track and scene faces from a
 * second thread. The test then checks the per-kind counts, the retained blobs, the timestamps and
 * the callback order. The factory's live-frame count shows which frame references the recorder
 * holds: with keeping on it holds them until clear(), and a default recorder counts without
 * holding any.
 */
#include "test_frame_factory.h"

#include "plenar_host/blob_recorder.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/support/blob/blob_list_create.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using plenar_host::blob_recorder;
using plenar_host::event_kind;
using plenar_host_testing::test_frame_factory;

// Builds a luma-only 4x4 frame stamped ts through the builder's planar Y face; the stride
// out-value is not used. The builder is destroyed once built, and the caller must release the
// returned frame.
Tarvo::blob_like* GreyFrame(test_frame_factory& factory, std::uint64_t ts)
{
    Tarvo::blob_builder_like* builder = factory.createPlanarVideoFrameBuilder(ts, "ref", "FRAME/GREY");
    auto* y = static_cast<Tarvo::planar_y_video_frame_builder_like*>(builder->queryLike("planar_y_video_frame_builder_like"));
    y->setupLuma(4, 4);
    std::uint16_t stride = 0;
    y->allocBufferY(&stride);
    Tarvo::blob_like* frame = builder->build();
    builder->destroy();
    return frame;
}

TEST(BlobRecorder, CountsTracksAndScenesAndKeepsThemWhenAsked)
{
    test_frame_factory factory;
    Tarvo::blob_like* frame = GreyFrame(factory, 7);
    ASSERT_NE(frame, nullptr);
    std::vector<event_kind> seen;
    {
        // The callback runs once for each recorded event, so `seen` gives the order in which the
        // producer's calls reached it.
        blob_recorder recorder(true, [&](event_kind kind, Tarvo::blob_like*) { seen.push_back(kind); });
        auto* tracks = static_cast<Tarvo::track_consumer_like*>(recorder.queryLike("track_consumer_like"));
        auto* scenes = static_cast<Tarvo::scene_consumer_like*>(recorder.queryLike("scene_consumer_like"));
        ASSERT_NE(tracks, nullptr);
        ASSERT_NE(scenes, nullptr);
        // The generic "like" face resolves to the same pointer as the track consumer face.
        EXPECT_EQ(recorder.queryLike("like"), static_cast<void*>(tracks));

        std::thread producer([&] {
            tracks->onTrack(frame);
            scenes->onScene(frame);
            tracks->onTrack(frame);
            // A null track comes last; the two-track count and three callbacks checked below show
            // it is not recorded.
            tracks->onTrack(nullptr);
        });
        EXPECT_TRUE(recorder.waitCount(event_kind::track, 2, 10s));
        producer.join();
        frame->release(); // the recorder holds its own references now
        // One frame is still alive after the test's own release: the object the recorder kept for
        // both tracks and the scene.
        EXPECT_EQ(test_frame_factory::LiveFrames(), 1);
        EXPECT_EQ(recorder.count(event_kind::scene), 1u);
        EXPECT_EQ(recorder.blobs(event_kind::track).size(), 2u);
        EXPECT_EQ(recorder.timestamps(event_kind::scene), std::vector<std::uint64_t>{7});
        EXPECT_EQ(seen, (std::vector<event_kind>{event_kind::track, event_kind::scene, event_kind::track}));
        recorder.clear();
        // clear() drops every retained reference, so the frame is freed.
        EXPECT_EQ(test_frame_factory::LiveFrames(), 0);
    }

    // Without keep nothing is retained.
    frame = GreyFrame(factory, 8);
    // A default recorder counts events but retains no blobs, so releasing the only reference frees
    // the frame.
    blob_recorder counter;
    counter.onTrack(frame);
    EXPECT_TRUE(counter.blobs(event_kind::track).empty());
    EXPECT_EQ(counter.count(event_kind::track), 1u);
    frame->release();
    EXPECT_EQ(test_frame_factory::LiveFrames(), 0);
}

} // namespace
