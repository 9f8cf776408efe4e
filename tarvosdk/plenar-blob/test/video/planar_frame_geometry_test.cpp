// Plane geometry of the planar frames at the sizes hosts send.
#include "tarvo/support/blob/video/planar_frame_geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace Tarvo::Support::Internal;

struct geometry_case {
    std::uint16_t lumaWidth, lumaHeight, chromaWidth, chromaHeight;
    std::uint16_t lumaStride, chromaStride;
    std::int32_t bitsPerPixel;
};

const geometry_case kCases[] = {
    {1920, 1080, 960, 540, 1920, 960, 12},   // 4:2:0
    {1922, 1080, 961, 540, 1924, 962, 12},   // stride padded, chroma scaled with it
    {1921, 1081, 961, 541, 1924, 962, 12},
    {1280, 720, 640, 360, 1280, 640, 12},
    {1281, 721, 641, 361, 1284, 642, 12},
    {1920, 1080, 960, 1080, 1920, 960, 16},  // 4:2:2
    {1920, 1080, 1920, 1080, 1920, 1920, 24}, // 4:4:4
    {1, 1, 1, 1, 4, 4, 24},
    {2, 2, 1, 1, 4, 2, 12},
    {65532, 65535, 32766, 32768, 65532, 32766, 12}, // largest plane: 64-bit products
};

TEST(PlanarFrameGeometryTest, StridesAndBitsPerPixel)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.lumaWidth << "x" << c.lumaHeight << " / " << c.chromaWidth << "x"
                                        << c.chromaHeight);
        EXPECT_EQ(LumaStride(c.lumaWidth), c.lumaStride);
        EXPECT_EQ(ChromaStride(c.chromaWidth, c.lumaWidth), c.chromaStride);
        EXPECT_EQ(ChromaBitsPerPixel(c.lumaWidth, c.lumaHeight, c.chromaWidth, c.chromaHeight), c.bitsPerPixel);
    }
}

TEST(PlanarFrameGeometryTest, EdgesOfTheSixteenBitStride)
{
    EXPECT_EQ(LumaStride(kMAX_LUMA_WIDTH), 65532);
    EXPECT_EQ(LumaStride(65533), 0) << "a wider plane has no 16-bit stride; builders refuse it";
    EXPECT_EQ(ChromaStride(960, 0), 0);
    EXPECT_EQ(ChromaBitsPerPixel(0, 1080, 960, 540), 0);
    EXPECT_EQ(PlaneSize(65532, 65535), 65532u * 65535u);
}

// The bits asked of the library: the kind's nominal value where the
// library's stride x height x (bits + 1) / 8 bytes hold the planes, raised
// where the Y+UV plane (luma stride x chroma height, whatever the chroma
// width) needs more.
TEST(PlanarFrameGeometryTest, BitsPerPixelCoverThePlanes)
{
    struct bits_case {
        chroma_layout layout;
        std::uint16_t lumaWidth, lumaHeight, chromaWidth, chromaHeight;
        std::int32_t bitsPerPixel;
    };
    const bits_case kBits[] = {
        {chroma_layout::kNone, 1922, 1080, 0, 0, 8},
        {chroma_layout::kSeparate, 1920, 1080, 960, 540, 12},
        {chroma_layout::kSeparate, 1199, 1199, 600, 600, 12},
        {chroma_layout::kSeparate, 1920, 1080, 480, 540, 10},
        {chroma_layout::kInterleaved, 1920, 1080, 960, 540, 12},
        {chroma_layout::kInterleaved, 1281, 721, 641, 361, 12},
        {chroma_layout::kInterleaved, 1920, 1080, 960, 1080, 16},
        {chroma_layout::kInterleaved, 1920, 1080, 1920, 1080, 24}, // nominal above the need: kept
        {chroma_layout::kInterleaved, 1920, 1080, 480, 540, 11},   // nominal 10
        {chroma_layout::kInterleaved, 1199, 1199, 599, 600, 12},   // nominal 11
        {chroma_layout::kInterleaved, 3, 2, 1, 1, 11},             // nominal 10
        {chroma_layout::kInterleaved, 640, 480, 1, 960, 23},       // nominal 8
        {chroma_layout::kInterleaved, 4, 1, 1, 200, 1607},         // beyond what the library makes
    };
    for (const auto& c : kBits) {
        SCOPED_TRACE(testing::Message() << c.lumaWidth << "x" << c.lumaHeight << " / " << c.chromaWidth << "x"
                                        << c.chromaHeight);
        const luma_plane luma{nullptr, c.lumaWidth, c.lumaHeight, LumaStride(c.lumaWidth)};
        const planar_planes planes = PlanesOf(c.layout, luma, c.chromaWidth, c.chromaHeight);
        const std::int32_t nominal = c.layout == chroma_layout::kNone
            ? kGREY_BITS_PER_PIXEL
            : ChromaBitsPerPixel(c.lumaWidth, c.lumaHeight, c.chromaWidth, c.chromaHeight);
        const std::int32_t bits = FrameBitsPerPixel(planes, nominal);
        EXPECT_EQ(bits, c.bitsPerPixel);
        EXPECT_GE(bits, nominal);
        // The library's guarantee for these bits holds every plane.
        const std::uint64_t capacity = (std::uint64_t{luma.stride} * c.lumaHeight * (bits + 1) + 7) / 8;
        EXPECT_GE(capacity, planes.extent());
    }
}

} // namespace
