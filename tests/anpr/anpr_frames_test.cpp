// Frames on their way through the ANPR unit: the image queue that gives up
// its oldest frame, media blobs without a frame, frames the engine cannot
// read, and stream changes that rebuild the engine.
#include "anpr_plugin_kit.h"

#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/video_frame_factory_like.h"

#include <gtest/gtest.h>

namespace anpr_testing {
namespace {

using plenar_host::media_source_options;
using Tarvo::Support::blob_ptr;
using Tarvo::Support::destroyable_ptr;

using AnprFrames = AnprPluginTest;

media_source_options Burst(std::uint64_t frames, plenar_host::frame_kind kind = plenar_host::frame_kind::i420)
{
    media_source_options o;
    o.kind = kind;
    o.frames = frames;
    o.fps = 0;
    o.at_end = plenar_host::end_of_stream::idle;
    return o;
}

// Three frames arrive while the worker is held in a setup: the queue keeps
// the newest two and counts the third as dropped.
TEST_F(AnprFrames, AFullImageQueueGivesUpItsOldestFrame)
{
    media.setOptions(Burst(3));
    ASSERT_TRUE(create());
    linkAll();
    gated_action_handler gate;
    gate.close();
    unit->setup(&gate, AnprConf().c_str());
    unit->startup(&units);
    ASSERT_TRUE(gate.waitEntered(1)) << log.dump();
    ASSERT_TRUE(media.waitDelivered(3, kWait)) << log.dump();

    EXPECT_EQ(collect(), std::vector<std::string>{statsLine(3, 1)});
    EXPECT_EQ(log.count(4, "onMediaBlob", "image-queue overflow (rm-head)"), 1u) << log.dump();

    gate.open();
    // The two frames left are of one stream: one change from the configured
    // values, one engine rebuilt for it.
    ASSERT_TRUE(waitLog(3, "doMediaWork", "stream changed (640x480/MONO8T => 640x480/FRAME/I420)")) << log.dump();
    barrier();
    EXPECT_EQ(log.countContaining("stream changed"), 1u) << log.dump();
    EXPECT_EQ(collect(), std::vector<std::string>{statsLine(3, 1)});
}

TEST_F(AnprFrames, AMediaBlobWithoutAFrameIsIgnored)
{
    ASSERT_TRUE(create());
    linkAll();
    auto* consumer = face<Tarvo::media_consumer_like>("media_consumer_like");

    destroyable_ptr<Tarvo::destroyable_like> owner(Tarvo::Support::BlobCreateVideoFrameFactory());
    auto* factory = static_cast<Tarvo::video_frame_factory_like*>(owner->queryLike("video_frame_factory_like"));
    destroyable_ptr<Tarvo::blob_builder_like> builder(factory->createPlanarVideoFrameBuilder(1, "cam", "FRAME/GREY"));
    auto* luma = static_cast<Tarvo::planar_y_video_frame_builder_like*>(
        builder->queryLike("planar_y_video_frame_builder_like"));
    ASSERT_EQ(luma->setupLuma(32, 32), 0);
    std::uint16_t stride = 0;
    ASSERT_NE(luma->allocBufferY(&stride), nullptr);
    const blob_ptr frame = blob_ptr::adopt(builder->build());
    ASSERT_TRUE(frame);
    const blob_ptr emptyList = blob_ptr::adopt(Tarvo::Support::BlobListCreate(1, nullptr, nullptr, nullptr));

    consumer->onMediaBlob(frame.get()); // a bare frame is not a list
    consumer->onMediaBlob(emptyList.get());
    consumer->onMediaBlob(nullptr);
    EXPECT_EQ(log.count(2, "onMediaBlob", "fail: BlobListFindFirst (kBLOB_FRAME)"), 3u) << log.dump();
    EXPECT_EQ(collect(), std::vector<std::string>{statsLine(0, 0)});
}

TEST_F(AnprFrames, FramesWithoutALumaPlaneAreNotAnalysed)
{
    media.setOptions(Burst(2, plenar_host::frame_kind::bgr));
    start();
    ASSERT_TRUE(waitLog(1, "doMediaWork", "fail: kS_UNSUPPORTED (planar_y_video_frame_reader_like)", 1)) << log.dump();
    barrier();
    EXPECT_EQ(log.countContaining("stream changed"), 0u) << log.dump();
    EXPECT_EQ(log.count(1, "resetEngine", "fail: Engine__Create"), 0u);
}

// The first frame of a stream changes the configured pixel format; a new
// source of another size changes the size; frames alike cause nothing.
TEST_F(AnprFrames, AStreamChangeRebuildsTheEngineOnce)
{
    media_source_options first = Burst(3);
    first.width = 1920;
    first.height = 1080;
    first.fps = 50;
    first.at_end = plenar_host::end_of_stream::hang_up;
    first.hang_up_notice.delay = 300ms; // time to set up the next source's size
    media.setOptions(first);
    start(AnprConf({.width = 1920, .height = 1080}));
    ASSERT_TRUE(waitLog(3, "doMediaWork", "stream changed (1920x1080/MONO8T => 1920x1080/FRAME/I420)")) << log.dump();

    media_source_options second = Burst(5);
    second.width = 1280;
    second.height = 720;
    media.setOptions(second);
    ASSERT_TRUE(waitLog(3, "doMediaWork", "stream changed (1920x1080/FRAME/I420 => 1280x720/FRAME/I420)"))
        << log.dump();
    ASSERT_TRUE(media.waitDelivered(8, kWait));
    EXPECT_EQ(log.countContaining("stream changed"), 2u) << log.dump();
    // One engine at creation, one per change.
    EXPECT_EQ(log.count(4, "resetEngine", "done"), 3u) << log.dump();
}

} // namespace
} // namespace anpr_testing
