// Packed BGR frames: the builder's own zero-filled buffer, moved (not copied)
// into the frame; the configuring/filling states and refusals.
#include "frame_testing.h"

#include "tarvo/bgr_frame_builder_like.h"
#include "tarvo/bgr_frame_reader_like.h"
#include "tarvo/status.h"

#include "plenar_testing/log_capture.h"

#include <algorithm>
#include <string>

namespace {

using namespace frame_testing;
using namespace Tarvo;
using Tarvo::Support::Internal::CreateBgrFrameBuilder;

class BgrFrameTest : public FrameTest {
protected:
    // Every builder here has timestamp 42, ref "cam-bgr" and format "FRAME/BGR", which the first
    // test checks on the built frame.
    builder_ptr makeBgr() { return make(CreateBgrFrameBuilder, "FRAME/BGR", 42, "cam-bgr"); }
    static bgr_frame_builder_like* Bgr(blob_builder_like* builder)
    {
        return face<bgr_frame_builder_like>(builder, "bgr_frame_builder_like");
    }
    // Calls createReader on each use; for a BGR frame it returns the same embedded reader every
    // time, so nothing needs releasing.
    static bgr_frame_reader_like* Reader(blob_like* frame)
    {
        return face<bgr_frame_reader_like>(frame->createReader(), "bgr_frame_reader_like");
    }

    // Captures log lines for the whole test; tests expect either none or exactly the refusal line.
    plenar_testing::log_capture mLog;
};

TEST_F(BgrFrameTest, SetupGivesAZeroBufferThatMovesIntoTheFrame)
{
    builder_ptr builder = makeBgr();
    ASSERT_TRUE(builder);
    ASSERT_EQ(Bgr(builder.get())->setup(4, 2), kS_OK);
    std::uint16_t stride = 0;
    std::uint8_t* pixels = Bgr(builder.get())->allocBuffer(&stride);
    ASSERT_NE(pixels, nullptr);
    // Three bytes per pixel with no row padding: stride 3 x 4 = 12, and the buffer is 12 x 2 = 24
    // zero bytes.
    EXPECT_EQ(stride, 12);
    EXPECT_TRUE(std::all_of(pixels, pixels + 24, [](std::uint8_t b) { return b == 0; }));
    // Marks the last byte so the frame's buffer can be shown to be this same memory.
    pixels[23] = 0xab;

    blob_ptr frame = own(builder->build());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getTs(), 42u);
    EXPECT_STREQ(frame->getRef(), "cam-bgr");
    EXPECT_STREQ(frame->getFormat(), "FRAME/BGR");
    bgr_frame_reader_like* reader = Reader(frame.get());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getWidth(), 4);
    EXPECT_EQ(reader->getHeight(), 2);
    EXPECT_EQ(reader->getStride(), 12);
    EXPECT_EQ(reader->getBufferSize(), 24u);
    EXPECT_EQ(reader->getBuffer(), pixels) << "moved, not copied";
    EXPECT_EQ(reader->getBuffer()[23], 0xab);
    EXPECT_EQ(frame->createReader(), frame->createReader()) << "the reader is embedded";
    EXPECT_EQ(RaskControlLiveImages(), mImagesAtStart) << "BGR frames have no library image";

    // The builder gave its buffer away and is configuring again.
    EXPECT_EQ(Bgr(builder.get())->allocBuffer(&stride), nullptr);
    // With no buffer held, allocBuffer returns null and writes stride 0; a fresh setup(2, 2) then
    // yields stride 3 x 2 = 6.
    EXPECT_EQ(stride, 0);
    EXPECT_EQ(Bgr(builder.get())->setup(2, 2), kS_OK);
    EXPECT_NE(Bgr(builder.get())->allocBuffer(&stride), nullptr);
    EXPECT_EQ(stride, 6);
    // None of the successful calls above may log anything.
    EXPECT_EQ(mLog.lines().size(), 0u) << mLog.dump();
}

TEST_F(BgrFrameTest, SecondSetupIsRefused)
{
    builder_ptr builder = makeBgr();
    ASSERT_EQ(Bgr(builder.get())->setup(4, 2), kS_OK);
    // Setup is accepted once per configuring state; the refused second call keeps the 4 x 2 size,
    // so stride stays 12.
    EXPECT_EQ(Bgr(builder.get())->setup(8, 8), kS_INVALID_OPERATION);
    EXPECT_TRUE(mLog.has(1, "setup", "fail: kS_INVALID_OPERATION")) << mLog.dump();
    std::uint16_t stride = 0;
    Bgr(builder.get())->allocBuffer(&stride);
    EXPECT_EQ(stride, 12) << "unchanged";
}

TEST_F(BgrFrameTest, BadSizesAreRefused)
{
    const struct {
        std::uint16_t w, h;
        const char* message;
    } kCases[] = {
        {0, 2, "fail: kS_INVALID_PARAMS (w:0, h:2)"},
        {4, 0, "fail: kS_INVALID_PARAMS (w:4, h:0)"},
        // 3 x 21846 does not fit the 16-bit stride: a truncated stride would
        // size the buffer below the rows the caller writes.
        {21846, 1, "fail: kS_INVALID_PARAMS (w:21846, h:1)"},
        {65535, 3, "fail: kS_INVALID_PARAMS (w:65535, h:3)"},
    };
    // One builder serves every refused case, because a refusal leaves it configuring, and the
    // final valid setup still succeeds on it.
    builder_ptr builder = makeBgr();
    for (const auto& c : kCases) {
        mLog.clear();
        EXPECT_EQ(Bgr(builder.get())->setup(c.w, c.h), kS_INVALID_PARAMS) << c.message;
        EXPECT_TRUE(mLog.has(1, "setup", c.message)) << mLog.dump();
        // Starting at 7 shows that a refused allocBuffer writes 0 rather than leaving the stride
        // untouched.
        std::uint16_t stride = 7;
        EXPECT_EQ(Bgr(builder.get())->allocBuffer(&stride), nullptr);
        EXPECT_EQ(stride, 0);
    }
    // 3 x 21845 = 65535, the largest uint16_t, so this is the widest width accepted.
    ASSERT_EQ(Bgr(builder.get())->setup(21845, 1), kS_OK) << "the widest frame whose stride fits";
    std::uint16_t stride = 0;
    std::uint8_t* pixels = Bgr(builder.get())->allocBuffer(&stride);
    EXPECT_EQ(stride, 65535);
    pixels[65534] = 1; // the whole row is there (ASan checks)
}

TEST_F(BgrFrameTest, BuildBeforeSetupGivesAnEmptyFrame)
{
    builder_ptr builder = makeBgr();
    blob_ptr frame = own(builder->build());
    ASSERT_TRUE(frame);
    bgr_frame_reader_like* reader = Reader(frame.get());
    // Before any setup the builder holds no buffer, so the frame reports all sizes as zero.
    EXPECT_EQ(reader->getWidth(), 0);
    EXPECT_EQ(reader->getHeight(), 0);
    EXPECT_EQ(reader->getStride(), 0);
    EXPECT_EQ(reader->getBufferSize(), 0u);
}

TEST_F(BgrFrameTest, NamesOfBuilderAndReader)
{
    builder_ptr builder = makeBgr();
    EXPECT_NE(builder->queryLike("bgr_frame_builder_like"), nullptr);
    // "like" resolves to the same pointer as the specific builder face.
    EXPECT_EQ(builder->queryLike("like"), builder->queryLike("bgr_frame_builder_like"));
    EXPECT_EQ(builder->queryLike("blob_builder_like"), static_cast<void*>(builder.get()));
    EXPECT_EQ(builder->queryLike("destroyable_like"), static_cast<void*>(builder.get()));
    // Faces of other builders or frame kinds answer null.
    EXPECT_EQ(builder->queryLike("buffer_builder_like"), nullptr);
    EXPECT_EQ(builder->queryLike("planar_y_video_frame_builder_like"), nullptr);

    Bgr(builder.get())->setup(2, 2);
    blob_ptr frame = own(builder->build());
    blob_reader_like* reader = frame->createReader();
    EXPECT_NE(reader->queryLike("bgr_frame_reader_like"), nullptr);
    EXPECT_EQ(reader->queryLike("like"), static_cast<void*>(reader));
    EXPECT_EQ(reader->queryLike("blob_reader_like"), static_cast<void*>(reader));
    EXPECT_EQ(reader->queryLike("destroyable_like"), static_cast<void*>(reader));
    EXPECT_EQ(reader->queryLike("rask_image_reader_like"), nullptr);
    EXPECT_EQ(reader->queryLike("buffer_reader_like"), nullptr);
    EXPECT_EQ(reader->queryLike("planar_y_video_frame_reader_like"), nullptr);
    reader->destroy();
    EXPECT_EQ(Reader(frame.get())->getWidth(), 2) << "destroy() of the embedded reader does nothing";
}

TEST_F(BgrFrameTest, DestroyingAFilledBuilderFreesItsBuffer)
{
    builder_ptr builder = makeBgr();
    // Setup alone allocates the buffer (640 x 480 x 3 = 921600 bytes), so destroying the builder
    // without build() must free it.
    ASSERT_EQ(Bgr(builder.get())->setup(640, 480), kS_OK);
    builder.reset(); // ASan reports a leak otherwise
}

} // namespace
