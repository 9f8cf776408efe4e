// Every plane a frame builder hands out lies inside the pixels it was given,
// for every frame kind and at the awkward sizes hosts send: chroma narrower
// than half the luma, odd sizes rounded either way, chroma taller than luma,
// the smallest frames. Each case writes every byte of every plane as the
// builder and the built frame report it (ASan reports a write past the
// buffer), and checks the planes against the capacity the recognition library
// gave the image (which also fails without ASan).
#include "frame_testing.h"

#include "tarvo/bgr_frame_builder_like.h"
#include "tarvo/bgr_frame_reader_like.h"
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
#include <vector>

namespace {

using namespace frame_testing;
using namespace Tarvo;
using Tarvo::Support::Internal::CreateBgrFrameBuilder;
using Tarvo::Support::Internal::CreatePlanarVideoFrameBuilder;
using Tarvo::Support::Internal::CreatePlanarVideoFrameBuilder2;
using Tarvo::Support::Internal::CreatePlanarVideoFrameBuilder3;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

enum class kind { grey, y_uv, y_u_v, bgr };

const char* KindName(kind k)
{
    switch (k) {
    case kind::grey: return "grey";
    case kind::y_uv: return "Y+UV";
    case kind::y_u_v: return "Y,U,V";
    case kind::bgr: return "BGR";
    }
    return "";
}

struct bounds_case {
    kind k;
    std::uint16_t lumaWidth, lumaHeight, chromaWidth, chromaHeight;
    bool refused; // the library cannot hold the planes: no buffer, "fail: RaskImageCreate"
};

const bounds_case kCases[] = {
    {kind::grey, 1, 1, 0, 0, false},
    {kind::grey, 3, 2, 0, 0, false},
    {kind::grey, 1922, 1080, 0, 0, false},
    {kind::grey, 1199, 1199, 0, 0, false},

    {kind::y_uv, 1920, 1080, 960, 540, false},
    {kind::y_uv, 1920, 1080, 480, 540, false},   // chroma a quarter of the width
    {kind::y_uv, 1199, 1199, 599, 600, false},   // odd: width rounded down, height up
    {kind::y_uv, 1199, 1199, 600, 599, false},   // and the other way
    {kind::y_uv, 1199, 1199, 600, 600, false},
    {kind::y_uv, 3, 2, 1, 1, false},
    {kind::y_uv, 1, 1, 1, 1, false},
    {kind::y_uv, 640, 480, 1, 480, false},       // one chroma column, full height
    {kind::y_uv, 640, 480, 320, 960, false},     // chroma taller than luma
    {kind::y_uv, 640, 480, 1, 960, false},
    {kind::y_uv, 1280, 720, 640, 720, false},    // 4:2:2
    {kind::y_uv, 4, 1, 1, 200, true},            // more than the library's bits per pixel

    {kind::y_u_v, 1920, 1080, 960, 540, false},
    {kind::y_u_v, 1920, 1080, 480, 540, false},
    {kind::y_u_v, 1199, 1199, 599, 600, false},
    {kind::y_u_v, 1199, 1199, 600, 599, false},
    {kind::y_u_v, 1199, 1199, 600, 600, false},
    {kind::y_u_v, 3, 2, 1, 1, false},
    {kind::y_u_v, 1, 1, 1, 1, false},
    {kind::y_u_v, 1921, 1081, 1, 1, false},
    {kind::y_u_v, 4, 4, 16, 16, false},          // chroma larger than luma
    {kind::y_u_v, 641, 1, 641, 1, false},

    {kind::bgr, 1, 1, 0, 0, false},
    {kind::bgr, 4, 2, 0, 0, false},
    {kind::bgr, 641, 3, 0, 0, false},
    {kind::bgr, 1199, 1199, 0, 0, false},
};

// One plane as reported: its first byte and its size in bytes.
struct plane_extent {
    const char* name;
    std::uint8_t* data;
    std::uint64_t size;
};

class FramePlaneBoundsTest : public FrameTest {
protected:
    // Writes every byte of every plane, then checks each plane lies in the
    // `capacity` bytes from `start`.
    static void WriteAndCheck(const std::vector<plane_extent>& planes, const std::uint8_t* start, std::uint64_t capacity)
    {
        for (const auto& p : planes) {
            SCOPED_TRACE(p.name);
            ASSERT_NE(p.data, nullptr);
            ASSERT_GE(p.data, start);
            const auto offset = static_cast<std::uint64_t>(p.data - start);
            const bool fits = offset + p.size <= capacity;
            EXPECT_TRUE(fits) << "the plane runs " << (offset + p.size - capacity) << " bytes past the buffer";
            // A write past the buffer would corrupt the heap of a plain build;
            // AddressSanitizer stops at it and names the allocation.
            if (fits || kAddressSanitizer)
                std::memset(p.data, 0xa5, static_cast<std::size_t>(p.size));
        }
    }

    static std::uint64_t Capacity(const rask_image* image)
    {
        rask_image_info info{};
        EXPECT_EQ(RaskControlImageInfo(image, &info), 0);
        return info.capacity;
    }

    void runPlanar(const bounds_case& c);
    void runBgr(const bounds_case& c);

    plenar_testing::log_capture mLog;
};

builder_ptr MakePlanar(kind k)
{
    switch (k) {
    case kind::grey: return make(CreatePlanarVideoFrameBuilder, "FRAME/GREY");
    case kind::y_uv: return make(CreatePlanarVideoFrameBuilder2, "FRAME/NV12");
    case kind::y_u_v: return make(CreatePlanarVideoFrameBuilder3, "FRAME/I420");
    case kind::bgr: break;
    }
    return nullptr;
}

void FramePlaneBoundsTest::runPlanar(const bounds_case& c)
{
    builder_ptr builder = MakePlanar(c.k);
    ASSERT_TRUE(builder);
    auto* luma = face<planar_y_video_frame_builder_like>(builder.get(), "planar_y_video_frame_builder_like");
    auto* nv = face<planar_y_uv_video_frame_builder_like>(builder.get(), "planar_y_uv_video_frame_builder_like");
    auto* yuv = face<planar_y_u_v_video_frame_builder_like>(builder.get(), "planar_y_u_v_video_frame_builder_like");
    auto* whole = face<buffer_builder_like>(builder.get(), "buffer_builder_like");
    ASSERT_EQ(luma->setupLuma(c.lumaWidth, c.lumaHeight), kS_OK);
    if (nv != nullptr) {
        ASSERT_EQ(nv->setupChroma(c.chromaWidth, c.chromaHeight), kS_OK);
    }
    if (yuv != nullptr) {
        ASSERT_EQ(yuv->setupChroma(c.chromaWidth, c.chromaHeight), kS_OK);
    }

    std::uint32_t wholeSize = 0;
    std::uint8_t* data = whole->allocBuffer(&wholeSize);
    if (c.refused) {
        EXPECT_EQ(data, nullptr);
        EXPECT_TRUE(mLog.has(1, "allocBuffer", "fail: RaskImageCreate")) << mLog.dump();
        EXPECT_EQ(builder->build(), nullptr);
        return;
    }
    ASSERT_NE(data, nullptr) << mLog.dump();

    // As the builder hands the planes out.
    std::vector<plane_extent> planes{{"whole", data, wholeSize}};
    std::uint16_t stride = 0;
    std::uint8_t* y = luma->allocBufferY(&stride);
    planes.push_back({"Y", y, std::uint64_t{stride} * c.lumaHeight});
    if (nv != nullptr) {
        std::uint8_t* uv = nv->allocBufferUv(&stride);
        planes.push_back({"UV", uv, std::uint64_t{stride} * c.chromaHeight});
    }
    if (yuv != nullptr) {
        std::uint8_t* u = yuv->allocBufferU(&stride);
        planes.push_back({"U", u, std::uint64_t{stride} * c.chromaHeight});
        std::uint8_t* v = yuv->allocBufferV(&stride);
        planes.push_back({"V", v, std::uint64_t{stride} * c.chromaHeight});
    }
    blob_ptr frame = own(builder->build());
    ASSERT_TRUE(frame);
    blob_reader_like* reader = frame->createReader();
    const rask_image* image = face<rask_image_reader_like>(reader, "rask_image_reader_like")->getRaskImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->data, data);
    const std::uint64_t capacity = Capacity(image);
    {
        SCOPED_TRACE("builder");
        WriteAndCheck(planes, data, capacity);
    }

    // As the built frame reports them.
    auto* lumaReader = face<planar_y_video_frame_reader_like>(reader, "planar_y_video_frame_reader_like");
    auto* wholeReader = face<buffer_reader_like>(reader, "buffer_reader_like");
    planes = {{"whole", const_cast<std::uint8_t*>(wholeReader->getBuffer()), wholeReader->getBufferSize()},
              {"Y", const_cast<std::uint8_t*>(lumaReader->getBufferY()), lumaReader->getBufferSizeY()}};
    if (auto* r = face<planar_y_uv_video_frame_reader_like>(reader, "planar_y_uv_video_frame_reader_like")) {
        planes.push_back({"UV", const_cast<std::uint8_t*>(r->getBufferUv()), r->getBufferSizeUv()});
    }
    if (auto* r = face<planar_y_u_v_video_frame_reader_like>(reader, "planar_y_u_v_video_frame_reader_like")) {
        planes.push_back({"U", const_cast<std::uint8_t*>(r->getBufferU()), r->getBufferSizeU()});
        planes.push_back({"V", const_cast<std::uint8_t*>(r->getBufferV()), r->getBufferSizeV()});
    }
    SCOPED_TRACE("frame");
    WriteAndCheck(planes, data, capacity);
}

void FramePlaneBoundsTest::runBgr(const bounds_case& c)
{
    builder_ptr builder = make(CreateBgrFrameBuilder, "FRAME/BGR");
    ASSERT_TRUE(builder);
    auto* bgr = face<bgr_frame_builder_like>(builder.get(), "bgr_frame_builder_like");
    ASSERT_EQ(bgr->setup(c.lumaWidth, c.lumaHeight), kS_OK);
    std::uint16_t stride = 0;
    std::uint8_t* data = bgr->allocBuffer(&stride);
    ASSERT_NE(data, nullptr);
    EXPECT_GE(stride, 3u * c.lumaWidth) << "a row holds every pixel";
    const std::uint64_t size = std::uint64_t{stride} * c.lumaHeight;
    {
        SCOPED_TRACE("builder");
        WriteAndCheck({{"BGR", data, size}}, data, size);
    }
    blob_ptr frame = own(builder->build());
    ASSERT_TRUE(frame);
    auto* reader = face<bgr_frame_reader_like>(frame->createReader(), "bgr_frame_reader_like");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getBufferSize(), size);
    SCOPED_TRACE("frame");
    WriteAndCheck({{"BGR", const_cast<std::uint8_t*>(reader->getBuffer()), std::uint64_t{reader->getStride()} * reader->getHeight()}},
                  reader->getBuffer(), reader->getBufferSize());
}

TEST_F(FramePlaneBoundsTest, EveryReportedPlaneFitsItsBuffer)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << KindName(c.k) << " " << c.lumaWidth << "x" << c.lumaHeight << " / "
                                        << c.chromaWidth << "x" << c.chromaHeight);
        mLog.clear();
        if (c.k == kind::bgr)
            runBgr(c);
        else
            runPlanar(c);
    }
}

} // namespace
