// The three planar frame kinds, driven through their interfaces as a host's
// media source drives them: geometry handed out by the builders and read back
// from the frames, the configuring/filling states, and every refusal with its
// log line.
#include "frame_testing.h"

#include "tarvo/buffer_builder_like.h"
#include "tarvo/buffer_reader_like.h"
#include "tarvo/planar_y_u_v_video_frame_builder_like.h"
#include "tarvo/planar_y_u_v_video_frame_reader_like.h"
#include "tarvo/planar_y_uv_video_frame_builder_like.h"
#include "tarvo/planar_y_uv_video_frame_reader_like.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/rask_image_reader_like.h"
#include "tarvo/status.h"

#include "plenar_testing/log_capture.h"

#include <cstring>
#include <string>

namespace {

using namespace frame_testing;
using namespace Tarvo;
using Tarvo::Support::Internal::CreatePlanarVideoFrameBuilder;
using Tarvo::Support::Internal::CreatePlanarVideoFrameBuilder2;
using Tarvo::Support::Internal::CreatePlanarVideoFrameBuilder3;

// The three builder kinds these tests drive: grey has only a luma plane, y_uv adds one UV plane,
// and y_u_v adds separate U and V planes.
enum class kind { grey, y_uv, y_u_v };

// Gives the name each kind's own builder face answers to. It labels the traces and is what
// BuildersAnswerTheirNames queries.
const char* BuilderName(kind k)
{
    switch (k) {
    case kind::grey: return "planar_y_video_frame_builder_like";
    case kind::y_uv: return "planar_y_uv_video_frame_builder_like";
    case kind::y_u_v: return "planar_y_u_v_video_frame_builder_like";
    }
    return "";
}

// Maps each kind to its create entry point and a format text that entry accepts. The default ref
// "cam-1" is what BuildWithoutBufferIsRefused expects the first frame to keep.
builder_ptr MakeBuilder(kind k, std::uint64_t ts = 1000, const char* ref = "cam-1")
{
    switch (k) {
    case kind::grey: return make(CreatePlanarVideoFrameBuilder, "FRAME/GREY", ts, ref);
    case kind::y_uv: return make(CreatePlanarVideoFrameBuilder2, "FRAME/NV12", ts, ref);
    case kind::y_u_v: return make(CreatePlanarVideoFrameBuilder3, "FRAME/I420", ts, ref);
    }
    return nullptr;
}

// Only the chroma kinds are passed here. Any kind other than y_uv goes to the Y,U,V face, which
// the grey builder does not answer (see BuildersAnswerTheirNames).
int SetupChroma(blob_builder_like* builder, kind k, std::uint16_t w, std::uint16_t h)
{
    if (k == kind::y_uv)
        return face<planar_y_uv_video_frame_builder_like>(builder, "planar_y_uv_video_frame_builder_like")->setupChroma(w, h);
    return face<planar_y_u_v_video_frame_builder_like>(builder, "planar_y_u_v_video_frame_builder_like")->setupChroma(w, h);
}

// All three kinds answer the luma builder name, so setupLuma and allocBufferY are reached the same
// way for each.
planar_y_video_frame_builder_like* Luma(blob_builder_like* builder)
{
    return face<planar_y_video_frame_builder_like>(builder, "planar_y_video_frame_builder_like");
}

// This is the whole-frame buffer face. allocBuffer returns the start of the single block that
// holds every plane, and reports its size.
buffer_builder_like* Whole(blob_builder_like* builder)
{
    return face<buffer_builder_like>(builder, "buffer_builder_like");
}

// One frame geometry and everything the builder and the frame report for it.
struct geometry_case {
    kind k;
    std::uint16_t lumaWidth, lumaHeight, chromaWidth, chromaHeight;
    // The bits per pixel the built image reports through RaskControlImageInfo.
    std::int32_t bitsPerPixel;
    // The luma width rounded up to a multiple of 4. For example, 1922 becomes 1924, 1281 becomes
    // 1284 and 3 becomes 4.
    std::uint16_t lumaStride;
    std::uint16_t chromaStride;  // Y,U,V; the UV stride is the luma stride
    // The size of the whole block as reported by allocBuffer and by the buffer reader.
    std::uint32_t wholeSize;
    std::uint32_t chromaOffset;  // U or UV plane from the start
    std::uint32_t secondOffset;  // V plane from the start (Y,U,V)
};

// Worked rows: for y_uv 1280x720 with 640x360 chroma, the UV plane starts at 1280*720 with the
// luma stride, so the whole block is 1280*(720+360). For y_u_v 1922x1081 with 961x541 chroma, the
// luma stride is 1924 and the chroma stride is 962. U starts at 1924*1081 and V starts 962*541
// bytes after U.
const geometry_case kGeometry[] = {
    {kind::grey, 1922, 1080, 0, 0, 8, 1924, 0, 1924u * 1080u, 0, 0},
    {kind::grey, 1920, 1080, 0, 0, 8, 1920, 0, 1920u * 1080u, 0, 0},
    {kind::grey, 3, 2, 0, 0, 8, 4, 0, 8, 0, 0},
    {kind::y_u_v, 1920, 1080, 960, 540, 12, 1920, 960, 1920u * 1080u + 2u * 960u * 540u, 1920u * 1080u,
     1920u * 1080u + 960u * 540u},
    {kind::y_u_v, 1922, 1081, 961, 541, 12, 1924, 962, 1924u * 1081u + 2u * 962u * 541u, 1924u * 1081u,
     1924u * 1081u + 962u * 541u},
    {kind::y_u_v, 1920, 1080, 960, 1080, 16, 1920, 960, 1920u * 1080u + 2u * 960u * 1080u, 1920u * 1080u,
     1920u * 1080u + 960u * 1080u},
    {kind::y_u_v, 640, 480, 640, 480, 24, 640, 640, 3u * 640u * 480u, 640u * 480u, 2u * 640u * 480u},
    {kind::y_uv, 1280, 720, 640, 360, 12, 1280, 0, 1280u * 1080u, 1280u * 720u, 0},
    {kind::y_uv, 1281, 721, 641, 361, 12, 1284, 0, 1284u * (721u + 361u), 1284u * 721u, 0},
    {kind::y_uv, 1280, 720, 640, 720, 16, 1280, 0, 1280u * 1440u, 1280u * 720u, 0},
};

// The tests clear mLog before each checked call, so has(level, function, message), count and lines
// only see that call's lines.
class PlanarFrameTest : public FrameTest {
protected:
    plenar_testing::log_capture mLog;
};

// For each geometry, the test sets the sizes and takes the whole block. It then checks that every
// plane pointer is an offset into that one block, fills it, builds, and reads the same geometry
// back through every reader face.
TEST_F(PlanarFrameTest, BuildersLayOutAndFramesReadBackTheSamePlanes)
{
    for (const auto& c : kGeometry) {
        SCOPED_TRACE(testing::Message() << BuilderName(c.k) << " " << c.lumaWidth << "x" << c.lumaHeight << " / "
                                        << c.chromaWidth << "x" << c.chromaHeight);
        // The timestamp 77 and ref "cam-7" differ from MakeBuilder's defaults, so the getTs and
        // getRef checks prove these arguments were kept.
        builder_ptr builder = MakeBuilder(c.k, 77, "cam-7");
        ASSERT_TRUE(builder);
        ASSERT_EQ(Luma(builder.get())->setupLuma(c.lumaWidth, c.lumaHeight), kS_OK);
        if (c.k != kind::grey) {
            ASSERT_EQ(SetupChroma(builder.get(), c.k, c.chromaWidth, c.chromaHeight), kS_OK);
        }

        std::uint32_t whole = 0;
        // The whole block is requested first. The plane requests that follow must return pointers
        // into it, which shows that repeated requests hand out the same allocation rather than new
        // ones.
        std::uint8_t* data = Whole(builder.get())->allocBuffer(&whole);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(whole, c.wholeSize);

        std::uint16_t stride = 0;
        EXPECT_EQ(Luma(builder.get())->allocBufferY(&stride), data);
        EXPECT_EQ(stride, c.lumaStride);
        // The U and V pointers are checked against the table offsets. The U and V strides are both
        // the chroma stride.
        if (c.k == kind::y_u_v) {
            auto* yuv = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like");
            std::uint16_t u = 0, v = 0;
            EXPECT_EQ(yuv->allocBufferU(&u), data + c.chromaOffset);
            EXPECT_EQ(yuv->allocBufferV(&v), data + c.secondOffset);
            EXPECT_EQ(u, c.chromaStride);
            EXPECT_EQ(v, c.chromaStride);
        } else if (c.k == kind::y_uv) {
            auto* yuv = face<planar_y_uv_video_frame_builder_like>(builder.get(), "planar_y_uv_video_frame_builder_like");
            std::uint16_t uv = 0;
            EXPECT_EQ(yuv->allocBufferUv(&uv), data + c.chromaOffset);
            // The UV plane uses the luma stride, not a stride derived from the chroma width.
            EXPECT_EQ(uv, c.lumaStride);
        }
        // The host writes the whole frame in place (ASan checks it fits).
        for (std::uint32_t i = 0; i < whole; ++i)
            data[i] = static_cast<std::uint8_t>(i * 7);

        // The frame takes over the image the builder allocated. The check on image->data below
        // shows the pixels were not moved.
        blob_ptr frame = own(builder->build());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->getTs(), 77u);
        EXPECT_STREQ(frame->getRef(), "cam-7");

        blob_reader_like* reader = frame->createReader();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(frame->createReader(), reader) << "the reader is embedded";
        auto* image = face<rask_image_reader_like>(reader, "rask_image_reader_like")->getRaskImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->data, data) << "the frame keeps the image it was built in";
        EXPECT_EQ(image->width, c.lumaWidth);
        EXPECT_EQ(image->height, c.lumaHeight);
        // Every kind reports depth 8. The kind shows only in bits_per_pixel, for example 12 for
        // 4:2:0, 16 for 4:2:2 and 24 for 4:4:4.
        EXPECT_EQ(image->depth, 8);
        rask_image_info info{};
        ASSERT_EQ(RaskControlImageInfo(image, &info), 0);
        EXPECT_EQ(info.bits_per_pixel, c.bitsPerPixel);
        // A count of 1 is expected once build has handed the image to the frame.
        EXPECT_EQ(info.references, 1u);

        auto* luma = face<planar_y_video_frame_reader_like>(reader, "planar_y_video_frame_reader_like");
        ASSERT_NE(luma, nullptr);
        EXPECT_EQ(luma->getWidth(), c.lumaWidth);
        EXPECT_EQ(luma->getHeight(), c.lumaHeight);
        EXPECT_EQ(luma->getStrideY(), c.lumaStride);
        // The Y size is stride times height, not width times height. A 1922x1080 frame gives
        // 1924*1080.
        EXPECT_EQ(luma->getBufferSizeY(), std::uint32_t{c.lumaStride} * c.lumaHeight);
        EXPECT_EQ(luma->getBufferY(), data);
        auto* buffer = face<buffer_reader_like>(reader, "buffer_reader_like");
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->getBufferSize(), c.wholeSize);
        EXPECT_EQ(buffer->getBuffer(), data);
        // The last byte must read back as (wholeSize-1)*7 truncated to a byte. This shows the
        // frame's buffer is the one written, at its full size.
        EXPECT_EQ(buffer->getBuffer()[c.wholeSize - 1], static_cast<std::uint8_t>((c.wholeSize - 1) * 7));

        if (c.k == kind::y_u_v) {
            auto* yuv = face<planar_y_u_v_video_frame_reader_like>(reader, "planar_y_u_v_video_frame_reader_like");
            ASSERT_NE(yuv, nullptr);
            EXPECT_EQ(yuv->getStrideU(), c.chromaStride);
            EXPECT_EQ(yuv->getStrideV(), c.chromaStride);
            // The U and V sizes are each chromaStride times chromaHeight, for example 962*541.
            EXPECT_EQ(yuv->getBufferSizeU(), std::uint32_t{c.chromaStride} * c.chromaHeight);
            EXPECT_EQ(yuv->getBufferSizeV(), std::uint32_t{c.chromaStride} * c.chromaHeight);
            EXPECT_EQ(yuv->getBufferU(), data + c.chromaOffset);
            EXPECT_EQ(yuv->getBufferV(), data + c.secondOffset);
        } else if (c.k == kind::y_uv) {
            auto* yuv = face<planar_y_uv_video_frame_reader_like>(reader, "planar_y_uv_video_frame_reader_like");
            ASSERT_NE(yuv, nullptr);
            EXPECT_EQ(yuv->getStrideUv(), c.lumaStride);
            // The UV size is the luma stride times the chroma height, for example 1280*360 for the
            // 1280x720 row.
            EXPECT_EQ(yuv->getBufferSizeUv(), std::uint32_t{c.lumaStride} * c.chromaHeight);
            EXPECT_EQ(yuv->getBufferUv(), data + c.chromaOffset);
        }
        reader->destroy(); // does nothing: the frame still reads
        EXPECT_EQ(luma->getBufferY(), data);
    }
    // None of these geometries produces a log line, so the success path is silent.
    EXPECT_EQ(mLog.lines().size(), 0u) << mLog.dump();
}

// Format texts are stored verbatim, including empty texts and texts that do not name the kind.
// Only the Y,U,V entry restricts its text, and its row uses the one text it accepts.
TEST_F(PlanarFrameTest, FormatTextsAreKeptAsGiven)
{
    const struct {
        create_fn create;
        const char* format;
    } kCases[] = {
        {CreatePlanarVideoFrameBuilder, "FRAME"},
        {CreatePlanarVideoFrameBuilder, "anything"},
        {CreatePlanarVideoFrameBuilder2, "FRAME/NV12"},
        {CreatePlanarVideoFrameBuilder2, ""},
        {CreatePlanarVideoFrameBuilder3, "FRAME/I420"},
    };
    for (const auto& c : kCases) {
        builder_ptr builder = make(c.create, c.format, 5, "");
        ASSERT_TRUE(builder) << c.format;
        // Return values are not checked here. Both chroma faces are probed because face returns
        // null for a name the builder does not answer, so the same loop body serves every kind.
        Luma(builder.get())->setupLuma(4, 4);
        if (auto* chroma = face<planar_y_uv_video_frame_builder_like>(builder.get(), "planar_y_uv_video_frame_builder_like"))
            chroma->setupChroma(2, 2);
        if (auto* chroma = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like"))
            chroma->setupChroma(2, 2);
        std::uint16_t stride = 0;
        ASSERT_NE(Luma(builder.get())->allocBufferY(&stride), nullptr);
        blob_ptr frame = own(builder->build());
        ASSERT_TRUE(frame);
        EXPECT_STREQ(frame->getFormat(), c.format);
        EXPECT_STREQ(frame->getRef(), "");
    }
}

// Setups succeed any number of times until a buffer is requested. After that they return
// kS_INVALID_OPERATION and log it, with setupLuma at level 1 and setupChroma at level 2, and the
// sizes stay as they were.
TEST_F(PlanarFrameTest, SetupsAreRefusedOnceTheBufferExists)
{
    for (kind k : {kind::grey, kind::y_uv, kind::y_u_v}) {
        SCOPED_TRACE(BuilderName(k));
        mLog.clear();
        builder_ptr builder = MakeBuilder(k);
        ASSERT_EQ(Luma(builder.get())->setupLuma(64, 48), kS_OK);
        // The last accepted setup counts, which is why the stride checked at the end is 32 and not
        // 64.
        ASSERT_EQ(Luma(builder.get())->setupLuma(32, 16), kS_OK) << "repeated before the buffer: the last one counts";
        if (k != kind::grey) {
            ASSERT_EQ(SetupChroma(builder.get(), k, 16, 8), kS_OK);
        }
        std::uint32_t before = 0;
        ASSERT_NE(Whole(builder.get())->allocBuffer(&before), nullptr);

        EXPECT_EQ(Luma(builder.get())->setupLuma(640, 480), kS_INVALID_OPERATION);
        EXPECT_TRUE(mLog.has(1, "setupLuma", "fail: kS_INVALID_OPERATION")) << mLog.dump();
        if (k != kind::grey) {
            EXPECT_EQ(SetupChroma(builder.get(), k, 320, 240), kS_INVALID_OPERATION);
            EXPECT_TRUE(mLog.has(2, "setupChroma", "fail: kS_INVALID_OPERATION")) << mLog.dump();
        }
        std::uint32_t after = 0;
        // allocBuffer can be repeated while filling. It reports the same size, which shows the
        // refused setups changed nothing.
        Whole(builder.get())->allocBuffer(&after);
        EXPECT_EQ(after, before) << "sizes unchanged";
        std::uint16_t stride = 0;
        Luma(builder.get())->allocBufferY(&stride);
        EXPECT_EQ(stride, 32);
    }
}

// Zero widths or heights are refused, and so are luma widths above 65532, the widest that still
// has a 16-bit stride. Each refusal returns kS_INVALID_PARAMS, logs w and h, and keeps the
// previous sizes.
TEST_F(PlanarFrameTest, BadSizesAreRefusedAndChangeNothing)
{
    struct size_case {
        std::uint16_t w, h;
        const char* message;
    };
    const size_case kLuma[] = {
        {0, 480, "fail: kS_INVALID_PARAMS (w:0, h:480)"},
        {640, 0, "fail: kS_INVALID_PARAMS (w:640, h:0)"},
        {0, 0, "fail: kS_INVALID_PARAMS (w:0, h:0)"},
        // No 16-bit stride describes rows this wide.
        {65533, 2, "fail: kS_INVALID_PARAMS (w:65533, h:2)"},
        {65535, 2, "fail: kS_INVALID_PARAMS (w:65535, h:2)"},
    };
    const size_case kChroma[] = {
        {0, 240, "fail: kS_INVALID_PARAMS (w:0, h:240)"},
        {320, 0, "fail: kS_INVALID_PARAMS (w:320, h:0)"},
    };
    for (kind k : {kind::grey, kind::y_uv, kind::y_u_v}) {
        SCOPED_TRACE(BuilderName(k));
        builder_ptr builder = MakeBuilder(k);
        // A valid size is accepted first so the final checks can show the refusals did not
        // overwrite it.
        ASSERT_EQ(Luma(builder.get())->setupLuma(8, 4), kS_OK);
        for (const auto& c : kLuma) {
            mLog.clear();
            EXPECT_EQ(Luma(builder.get())->setupLuma(c.w, c.h), kS_INVALID_PARAMS);
            EXPECT_TRUE(mLog.has(1, "setupLuma", c.message)) << mLog.dump();
        }
        if (k != kind::grey) {
            // Valid chroma is set before the bad values so that the allocation below can succeed
            // for the chroma kinds.
            ASSERT_EQ(SetupChroma(builder.get(), k, 4, 2), kS_OK);
            for (const auto& c : kChroma) {
                mLog.clear();
                EXPECT_EQ(SetupChroma(builder.get(), k, c.w, c.h), kS_INVALID_PARAMS);
                EXPECT_TRUE(mLog.has(1, "setupChroma", c.message)) << mLog.dump();
            }
        }
        std::uint16_t stride = 0;
        ASSERT_NE(Luma(builder.get())->allocBufferY(&stride), nullptr);
        // Luma 8x4 gives stride 8 because 8 is already a multiple of 4.
        EXPECT_EQ(stride, 8) << "the last accepted sizes stand";
        blob_ptr frame = own(builder->build());
        auto* luma = face<planar_y_video_frame_reader_like>(frame->createReader(), "planar_y_video_frame_reader_like");
        EXPECT_EQ(luma->getWidth(), 8);
        EXPECT_EQ(luma->getHeight(), 4);
    }
}

// A caller-sized buffer is refused for every kind. The refusal is logged at level 2 with the size,
// even before any setup.
TEST_F(PlanarFrameTest, SetupBufferIsUnsupported)
{
    for (kind k : {kind::grey, kind::y_uv, kind::y_u_v}) {
        mLog.clear();
        builder_ptr builder = MakeBuilder(k);
        EXPECT_EQ(Whole(builder.get())->setupBuffer(4096), kS_UNSUPPORTED);
        EXPECT_TRUE(mLog.has(2, "setupBuffer", "fail: kS_UNSUPPORTED (size:4096)")) << mLog.dump();
    }
}

// Each buffer request refuses while a size is missing, with the first missing
// one in the log, and leaves the builder configuring.
TEST_F(PlanarFrameTest, BufferRequestsNeedEverySize)
{
    // Selects which allocation entry the case calls.
    enum class request { whole, y, u, v, uv };
    struct missing_case {
        kind k;
        bool withLuma;
        request req;
        int level;
        const char* function;
        const char* message;
    };
    // A missing luma size is reported before a missing chroma size. The log level differs by call,
    // and the Y,U,V allocBufferY refuses on missing chroma once luma is set.
    const missing_case kCases[] = {
        {kind::grey, false, request::whole, 2, "allocBuffer", "fail: kS_INVALID_PARAMS (luma-w:0)"},
        {kind::grey, false, request::y, 2, "allocBufferY", "fail: kS_INVALID_PARAMS (luma-w:0)"},
        {kind::y_uv, false, request::uv, 2, "allocBufferUv", "fail: kS_INVALID_PARAMS (luma-w:0)"},
        {kind::y_uv, true, request::uv, 2, "allocBufferUv", "fail: kS_INVALID_PARAMS (chroma-w:0)"},
        {kind::y_uv, true, request::whole, 2, "allocBuffer", "fail: kS_INVALID_PARAMS (chroma-w:0)"},
        {kind::y_u_v, false, request::y, 1, "allocBufferY", "fail: kS_INVALID_PARAMS (luma-w:0)"},
        {kind::y_u_v, false, request::u, 1, "allocBufferU", "fail: kS_INVALID_PARAMS (luma-w:0)"},
        {kind::y_u_v, true, request::u, 2, "allocBufferU", "fail: kS_INVALID_PARAMS (chroma-w:0)"},
        {kind::y_u_v, true, request::v, 2, "allocBufferV", "fail: kS_INVALID_PARAMS (chroma-w:0)"},
        {kind::y_u_v, true, request::y, 2, "allocBufferY", "fail: kS_INVALID_PARAMS (chroma-w:0)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << BuilderName(c.k) << " " << c.function << " " << c.message);
        mLog.clear();
        builder_ptr builder = MakeBuilder(c.k);
        if (c.withLuma) {
            ASSERT_EQ(Luma(builder.get())->setupLuma(16, 16), kS_OK);
        }
        // Sentinel values that the checks below expect to be untouched, showing that a refused
        // request writes no out-argument.
        std::uint16_t stride = 0xbeef;
        std::uint32_t size = 0xbeef;
        std::uint8_t* result = nullptr;
        switch (c.req) {
        case request::whole: result = Whole(builder.get())->allocBuffer(&size); break;
        case request::y: result = Luma(builder.get())->allocBufferY(&stride); break;
        case request::u:
            result = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like")
                         ->allocBufferU(&stride);
            break;
        case request::v:
            result = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like")
                         ->allocBufferV(&stride);
            break;
        case request::uv:
            result = face<planar_y_uv_video_frame_builder_like>(builder.get(), "planar_y_uv_video_frame_builder_like")
                         ->allocBufferUv(&stride);
            break;
        }
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(stride, 0xbeef);
        EXPECT_EQ(size, 0xbeefu);
        EXPECT_TRUE(mLog.has(c.level, c.function, c.message)) << mLog.dump();
        // Exactly one log line per refusal.
        EXPECT_EQ(mLog.lines().size(), 1u) << mLog.dump();

        // Still configuring: the sizes can be completed and the frame built.
        EXPECT_EQ(Luma(builder.get())->setupLuma(16, 16), kS_OK);
        if (c.k != kind::grey) {
            EXPECT_EQ(SetupChroma(builder.get(), c.k, 8, 8), kS_OK);
        }
        EXPECT_NE(Luma(builder.get())->allocBufferY(&stride), nullptr);
        EXPECT_TRUE(own(builder->build()));
    }
    // Each loop iteration releases its built frame. A live-image count back at its starting value
    // shows the refused requests created no image.
    EXPECT_EQ(RaskControlLiveImages(), mImagesAtStart) << "a refused request made no image";
}

TEST_F(PlanarFrameTest, RefusedImageLeavesTheBuilderConfiguring)
{
    for (kind k : {kind::grey, kind::y_uv, kind::y_u_v}) {
        SCOPED_TRACE(BuilderName(k));
        mLog.clear();
        builder_ptr builder = MakeBuilder(k);
        Luma(builder.get())->setupLuma(32, 32);
        if (k != kind::grey)
            SetupChroma(builder.get(), k, 16, 16);

        // This makes the image creation fail, so the next allocation request finds no image.
        RaskControlFail("RaskImageCreate", 0, 1);
        std::uint16_t stride = 0;
        EXPECT_EQ(Luma(builder.get())->allocBufferY(&stride), nullptr);
        EXPECT_EQ(stride, 0);
        EXPECT_TRUE(mLog.has(1, "allocBufferY", "fail: RaskImageCreate")) << mLog.dump();
        // After the failed request the builder is still configuring: setup is accepted again and
        // build finds no buffer.
        EXPECT_EQ(Luma(builder.get())->setupLuma(64, 32), kS_OK) << "no image, so still configuring";
        EXPECT_EQ(builder->build(), nullptr);

        EXPECT_NE(Luma(builder.get())->allocBufferY(&stride), nullptr) << "the next request tries again";
        // The retry uses the setup accepted after the failure, so the new width of 64 gives stride
        // 64.
        EXPECT_EQ(stride, 64);
    }
}

// Each kind checks build before any buffer, build after the image has left with a frame, and a
// second configure, fill and build cycle.
TEST_F(PlanarFrameTest, BuildWithoutBufferIsRefused)
{
    for (kind k : {kind::grey, kind::y_uv, kind::y_u_v}) {
        SCOPED_TRACE(BuilderName(k));
        mLog.clear();
        builder_ptr builder = MakeBuilder(k);
        EXPECT_EQ(builder->build(), nullptr);
        EXPECT_TRUE(mLog.has(2, "build", "fail: buffer is not provided")) << mLog.dump();

        Luma(builder.get())->setupLuma(8, 8);
        if (k != kind::grey)
            SetupChroma(builder.get(), k, 4, 4);
        std::uint16_t stride = 0;
        std::uint8_t* first = Luma(builder.get())->allocBufferY(&stride);
        ASSERT_NE(first, nullptr);
        blob_ptr frame = own(builder->build());
        ASSERT_TRUE(frame);

        mLog.clear();
        // The first build passed the image to its frame, so the builder has nothing left to build
        // from.
        EXPECT_EQ(builder->build(), nullptr) << "the image went with the frame";
        EXPECT_TRUE(mLog.has(2, "build", "fail: buffer is not provided")) << mLog.dump();

        // Configuring again with the sizes kept: a new request makes a fresh
        // image, and the texts went with the first frame.
        EXPECT_EQ(Luma(builder.get())->setupLuma(8, 8), kS_OK);
        std::uint8_t* second = Luma(builder.get())->allocBufferY(&stride);
        ASSERT_NE(second, nullptr);
        // The first image still belongs to the first frame, so the new request must allocate
        // elsewhere.
        EXPECT_NE(second, first);
        blob_ptr next = own(builder->build());
        ASSERT_TRUE(next);
        EXPECT_STREQ(next->getRef(), "");
        EXPECT_STREQ(next->getFormat(), "");
        // The first frame keeps its ref after the builder moves on.
        EXPECT_STREQ(frame->getRef(), "cam-1");
    }
}

// Position i of answered is '1' when the builder answers kNames[i]. For grey, "1001111000" reads
// as: its own face, buffer, blob builder, destroyable and like answered, and neither other planar
// face, bgr, blob_like nor the null name.
TEST_F(PlanarFrameTest, BuildersAnswerTheirNames)
{
    const char* const kNames[] = {"planar_y_video_frame_builder_like", "planar_y_uv_video_frame_builder_like",
                                  "planar_y_u_v_video_frame_builder_like", "buffer_builder_like", "blob_builder_like",
                                  "destroyable_like", "like", "bgr_frame_builder_like", "blob_like", nullptr};
    struct names_case {
        kind k;
        std::string answered; // '1' per name of kNames the builder answers
    };
    const names_case kCases[] = {
        {kind::grey, "1001111000"},
        {kind::y_uv, "1101111000"},
        {kind::y_u_v, "1011111000"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(BuilderName(c.k));
        builder_ptr builder = MakeBuilder(c.k);
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            EXPECT_EQ(builder->queryLike(kNames[i]) != nullptr, c.answered[i] == '1') << (kNames[i] ? kNames[i] : "null");
            // The const and non-const lookups must return the same pointer for every name.
            EXPECT_EQ(std::as_const(*builder).queryConstLike(kNames[i]), builder->queryLike(kNames[i]));
        }
        void* frameFace = builder->queryLike(BuilderName(c.k));
        // "like" resolves to the kind's own face. blob_builder_like and destroyable_like resolve
        // to the builder object itself.
        EXPECT_EQ(builder->queryLike("like"), frameFace);
        EXPECT_EQ(builder->queryLike("blob_builder_like"), static_cast<void*>(builder.get()));
        EXPECT_EQ(builder->queryLike("destroyable_like"), static_cast<void*>(builder.get()));
        // Any face answers the same.
        auto* luma = Luma(builder.get());
        // A lookup made from the luma face returns the same pointers as one made from the builder.
        EXPECT_EQ(luma->queryLike("blob_builder_like"), static_cast<void*>(builder.get()));
    }
}

// For grey, "1100111100" reads as: image reader, luma reader, buffer reader, blob reader,
// destroyable and like answered. Neither other planar reader, bgr nor blob list is answered.
TEST_F(PlanarFrameTest, ReadersAnswerTheirNames)
{
    const char* const kNames[] = {"rask_image_reader_like", "planar_y_video_frame_reader_like",
                                  "planar_y_uv_video_frame_reader_like", "planar_y_u_v_video_frame_reader_like",
                                  "buffer_reader_like", "blob_reader_like", "destroyable_like", "like",
                                  "bgr_frame_reader_like", "blob_list_reader_like"};
    struct names_case {
        kind k;
        std::string answered;
    };
    const names_case kCases[] = {
        {kind::grey, "1100111100"},
        {kind::y_uv, "1110111100"},
        {kind::y_u_v, "1101111100"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(BuilderName(c.k));
        builder_ptr builder = MakeBuilder(c.k);
        Luma(builder.get())->setupLuma(4, 4);
        if (c.k != kind::grey)
            SetupChroma(builder.get(), c.k, 2, 2);
        std::uint16_t stride = 0;
        Luma(builder.get())->allocBufferY(&stride);
        blob_ptr frame = own(builder->build());
        ASSERT_TRUE(frame);
        blob_reader_like* reader = frame->createReader();
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            EXPECT_EQ(reader->queryLike(kNames[i]) != nullptr, c.answered[i] == '1') << kNames[i];
        // Unlike the builder, a reader resolves "like" and "destroyable_like" to the reader
        // pointer itself.
        EXPECT_EQ(reader->queryLike("like"), static_cast<void*>(reader));
        EXPECT_EQ(reader->queryLike("destroyable_like"), static_cast<void*>(reader));
        auto* image = face<rask_image_reader_like>(reader, "rask_image_reader_like");
        EXPECT_EQ(image->queryLike("blob_reader_like"), static_cast<void*>(reader));
        // The frame object answers none of the reader names.
        EXPECT_EQ(frame->queryLike("rask_image_reader_like"), nullptr) << "typed access goes through the reader";
    }
}

// Null out-arguments are skipped and the pointers are still returned. With 8x8 luma at stride 8, Y
// takes 64 bytes. With 4x4 chroma at stride 4, U takes 16 bytes, so V starts at 80.
TEST_F(PlanarFrameTest, NullOutArgumentsAreSkipped)
{
    builder_ptr builder = MakeBuilder(kind::y_u_v);
    Luma(builder.get())->setupLuma(8, 8);
    SetupChroma(builder.get(), kind::y_u_v, 4, 4);
    auto* yuv = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like");
    std::uint8_t* data = Whole(builder.get())->allocBuffer(nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(yuv->allocBufferY(nullptr), data);
    EXPECT_EQ(yuv->allocBufferU(nullptr), data + 64);
    EXPECT_EQ(yuv->allocBufferV(nullptr), data + 64 + 16);
}

} // namespace
