// Frames made the way a host's media source makes them: through the video
// face of a blob factory, called by slot.
#include "frame_testing.h"

#include "tarvo/planar_y_u_v_video_frame_builder_like.h"
#include "tarvo/rask_image_reader_like.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/video_frame_factory_like.h"

#include "plenar_testing/log_capture.h"

namespace {

using namespace frame_testing;
using namespace Tarvo;

using factory_op = blob_builder_like* (video_frame_factory_like::*)(std::uint64_t, const char*, const char*);

// Pairs a factory slot with the name it logs under and a format that slot accepts.
struct op_case {
    factory_op op;
    const char* name;
    const char* format;
};

// The order is fixed. BuildsAnI420FrameInItsImage takes the Y,U,V slot as kOps[2].
const op_case kOps[] = {
    {&video_frame_factory_like::createPlanarVideoFrameBuilder, "createPlanarVideoFrameBuilder", "FRAME/GREY"},
    {&video_frame_factory_like::createPlanarVideoFrameBuilder2, "createPlanarVideoFrameBuilder2", "FRAME/NV12"},
    {&video_frame_factory_like::createPlanarVideoFrameBuilder3, "createPlanarVideoFrameBuilder3", "FRAME/I420"},
    {&video_frame_factory_like::createBgrFrameBuilder, "createBgrFrameBuilder", "FRAME/BGR"},
};

class VideoFrameFactoryTest : public FrameTest {
protected:
    // Each test gets a new factory. mFactory points into mFactoryObject and is valid only while
    // that object lives.
    void SetUp() override
    {
        mFactoryObject.reset(Support::BlobCreateVideoFrameFactory());
        ASSERT_TRUE(mFactoryObject);
        mFactory = face<video_frame_factory_like>(mFactoryObject.get(), "video_frame_factory_like");
        ASSERT_NE(mFactory, nullptr);
    }

    Support::destroyable_ptr<destroyable_like> mFactoryObject;
    video_frame_factory_like* mFactory = nullptr;
    plenar_testing::log_capture mLog;
};

TEST_F(VideoFrameFactoryTest, BuildsAnI420FrameInItsImage)
{
    // The builder is called through the slot pointer, as a host would call it.
    builder_ptr builder((mFactory->*kOps[2].op)(5000, "cam-9", "FRAME/I420"));
    ASSERT_TRUE(builder);
    auto* yuv = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like");
    // A return of 0 counts as success here.
    ASSERT_EQ(yuv->setupLuma(1920, 1080), 0);
    ASSERT_EQ(yuv->setupChroma(960, 540), 0);
    std::uint16_t stride = 0;
    std::uint8_t* y = yuv->allocBufferY(&stride);
    ASSERT_NE(y, nullptr);
    // U follows Y's 1920*1080 bytes, and V follows U's 960*540 bytes.
    EXPECT_EQ(yuv->allocBufferU(&stride), y + 1920 * 1080);
    // The stride reused from the U request holds the U stride, 960.
    EXPECT_EQ(stride, 960);
    EXPECT_EQ(yuv->allocBufferV(&stride), y + 1920 * 1080 + 960 * 540);
    blob_ptr frame = own(builder->build());
    // Releasing the builder and then the factory before reading the frame shows the frame outlives
    // both.
    builder.reset();
    mFactoryObject.reset(); // frames do not depend on their factory
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getTs(), 5000u);
    EXPECT_STREQ(frame->getFormat(), "FRAME/I420");
    rask_image* image = face<rask_image_reader_like>(frame->createReader(), "rask_image_reader_like")->getRaskImage();
    EXPECT_EQ(image->data, y);
    rask_image_info info{};
    ASSERT_EQ(RaskControlImageInfo(image, &info), 0);
    // 4:2:0 at 1920x1080 reports 12 bits per pixel.
    EXPECT_EQ(info.bits_per_pixel, 12);
}

// A host passing a null text gets no builder and a log line naming the
// argument; nothing is thrown across the factory.
TEST_F(VideoFrameFactoryTest, NullTextsAreRefused)
{
    // Exactly one refusal line is expected for each null argument, naming that argument.
    for (const auto& c : kOps) {
        SCOPED_TRACE(c.name);
        mLog.clear();
        blob_builder_like* builder = nullptr;
        EXPECT_NO_THROW(builder = (mFactory->*c.op)(1, nullptr, c.format));
        EXPECT_EQ(builder, nullptr);
        EXPECT_EQ(mLog.count(1, c.name, "fail: kS_INVALID_PARAMS (aRef)"), 1u) << mLog.dump();
        mLog.clear();
        EXPECT_NO_THROW(builder = (mFactory->*c.op)(1, "cam", nullptr));
        EXPECT_EQ(builder, nullptr);
        EXPECT_EQ(mLog.count(1, c.name, "fail: kS_INVALID_PARAMS (aFormat)"), 1u) << mLog.dump();
    }
}

// Only the Y,U,V and BGR slots reject a format meant for another kind. Each slot with its own
// format is still accepted.
TEST_F(VideoFrameFactoryTest, FormatsAreCheckedWhereRequired)
{
    mLog.clear();
    EXPECT_EQ(mFactory->createPlanarVideoFrameBuilder3(1, "cam", "FRAME/BGR"), nullptr);
    EXPECT_TRUE(mLog.has(1, "createPlanarVideoFrameBuilder3", "fail: kS_UNSUPPORTED (format:FRAME/BGR)")) << mLog.dump();
    EXPECT_EQ(mFactory->createBgrFrameBuilder(1, "cam", "FRAME/I420"), nullptr);
    EXPECT_TRUE(mLog.has(1, "createBgrFrameBuilder", "fail: kS_UNSUPPORTED (format:FRAME/I420)")) << mLog.dump();
    for (const auto& c : kOps) {
        builder_ptr builder((mFactory->*c.op)(1, "cam", c.format));
        EXPECT_TRUE(builder) << c.name;
    }
}

} // namespace
