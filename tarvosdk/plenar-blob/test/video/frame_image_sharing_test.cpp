// A planar frame and its recognition library image: one image, shared not
// copied, from the builder's buffer to the frame's readers; each reference to
// frame and image given back exactly once, also when many threads share the
// frame.
#include "frame_testing.h"

#include "tarvo/buffer_builder_like.h"
#include "tarvo/planar_y_u_v_video_frame_builder_like.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/rask_image_reader_like.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace frame_testing;
using namespace Tarvo;
using Tarvo::Support::Internal::CreatePlanarVideoFrameBuilder3;

// Builds a w x h I420 frame whose Y plane holds `luma` everywhere.
blob_ptr BuildI420(std::uint16_t w, std::uint16_t h, std::uint8_t luma, std::uint8_t** pixels = nullptr)
{
    builder_ptr builder = make(CreatePlanarVideoFrameBuilder3, "FRAME/I420");
    auto* yuv = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like");
    yuv->setupLuma(w, h);
    yuv->setupChroma(static_cast<std::uint16_t>(w / 2), static_cast<std::uint16_t>(h / 2));
    std::uint16_t stride = 0;
    std::uint8_t* y = yuv->allocBufferY(&stride);
    for (std::uint16_t row = 0; row < h; ++row)
        for (std::uint16_t col = 0; col < w; ++col)
            y[row * stride + col] = luma;
    if (pixels != nullptr)
        *pixels = y;
    return own(builder->build());
}

rask_image* ImageOf(blob_like* frame)
{
    return face<rask_image_reader_like>(frame->createReader(), "rask_image_reader_like")->getRaskImage();
}

class FrameImageSharingTest : public FrameTest {};

TEST_F(FrameImageSharingTest, OneImageFromBuilderToReader)
{
    const uint64_t createdBefore = RaskControlImagesCreated();
    std::uint8_t* written = nullptr;
    blob_ptr frame = BuildI420(64, 48, 9, &written);
    ASSERT_TRUE(frame);
    EXPECT_EQ(RaskControlImagesCreated(), createdBefore + 1) << "one image per frame, no copy made";

    rask_image* image = ImageOf(frame.get());
    EXPECT_EQ(image->data, written);
    auto* luma = face<planar_y_video_frame_reader_like>(frame->createReader(), "planar_y_video_frame_reader_like");
    EXPECT_EQ(luma->getBufferY(), written);
    EXPECT_EQ(luma->getBufferY()[luma->getStrideY() * 47 + 63], 9);
    EXPECT_EQ(References(image), 1u) << "only the frame holds the image";
}

TEST_F(FrameImageSharingTest, ImageLivesExactlyAsLongAsItsHolders)
{
    const int64_t imagesBefore = RaskControlLiveImages();
    blob_ptr frame = BuildI420(32, 32, 1);
    rask_image* image = ImageOf(frame.get());
    EXPECT_EQ(RaskControlLiveImages(), imagesBefore + 1);

    blob_ptr second = frame; // another holder of the frame, not of the image
    EXPECT_EQ(References(image), 1u);
    frame.reset();
    EXPECT_EQ(RaskControlLiveImages(), imagesBefore + 1);

    // The engine keeps the image past the frame.
    ASSERT_EQ(RaskImageRetain(image, 0), 0);
    second.reset();
    EXPECT_EQ(RaskControlLiveImages(), imagesBefore + 1);
    EXPECT_EQ(References(image), 1u);
    EXPECT_EQ(image->data[0], 1);
    RaskImageRelease(image, 0, 0);
    EXPECT_EQ(RaskControlLiveImages(), imagesBefore);
}

TEST_F(FrameImageSharingTest, DestroyingABuiltBuilderLeavesTheImageToTheFrame)
{
    builder_ptr builder = make(CreatePlanarVideoFrameBuilder3, "FRAME/I420");
    auto* yuv = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like");
    yuv->setupLuma(16, 16);
    yuv->setupChroma(8, 8);
    std::uint16_t stride = 0;
    ASSERT_NE(yuv->allocBufferY(&stride), nullptr);
    blob_ptr frame = own(builder->build());
    rask_image* image = ImageOf(frame.get());
    builder.reset();
    EXPECT_EQ(References(image), 1u);
    EXPECT_EQ(frame->createReader(), frame->createReader());
}

TEST_F(FrameImageSharingTest, DestroyingAnUnbuiltBuilderReleasesItsImage)
{
    const int64_t imagesBefore = RaskControlLiveImages();
    builder_ptr builder = make(CreatePlanarVideoFrameBuilder3, "FRAME/I420");
    auto* whole = face<buffer_builder_like>(builder.get(), "buffer_builder_like");
    auto* yuv = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like");
    yuv->setupLuma(16, 16);
    yuv->setupChroma(8, 8);
    ASSERT_NE(whole->allocBuffer(nullptr), nullptr);
    EXPECT_EQ(RaskControlLiveImages(), imagesBefore + 1);
    builder.reset();
    EXPECT_EQ(RaskControlLiveImages(), imagesBefore);
}

// Units on several threads take the same frame, read its pixels, keep the
// image for a moment as the engine does, and let go; the last release, on
// whichever thread, frees frame and image once.
TEST_F(FrameImageSharingTest, ThreadsShareOneFrame)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    for (int trial = 0; trial < 20; ++trial) {
        blob_ptr frame = BuildI420(64, 32, 5);
        std::atomic<long> sum{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            blob_like* mine = frame.get();
            mine->retain(); // handed to the thread with its own reference
            threads.emplace_back([mine, &sum] {
                long local = 0;
                for (int i = 0; i < kRounds; ++i) {
                    blob_ptr held(mine);
                    blob_reader_like* reader = held->createReader();
                    auto* luma = face<planar_y_video_frame_reader_like>(reader, "planar_y_video_frame_reader_like");
                    rask_image* image = face<rask_image_reader_like>(reader, "rask_image_reader_like")->getRaskImage();
                    RaskImageRetain(image, 0);
                    local += luma->getBufferY()[i % luma->getBufferSizeY()] + image->data[0];
                    RaskImageRelease(image, 0, 0);
                }
                sum += local;
                mine->release();
            });
        }
        frame.reset(); // the builder's caller lets go while the threads run
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(sum.load(), 10L * kThreads * kRounds);
    }
}

} // namespace
