// Geometry of the planar frames. All planes of a frame lie in the one pixel
// buffer of its recognition library image, from the image's data pointer on,
// without gaps:
//
//   grey   Y (s x h)
//   Y,U,V  Y (s x h), U (c x ch), V (c x ch)
//   Y+UV   Y (s x h), UV (s x ch, U and V samples interleaved)
//
// s is the luma stride (width rounded up to a multiple of 4), c the chroma
// stride (chroma width scaled by s / width), ch the chroma height. Strides are
// 16-bit and sizes 32-bit as the frame interfaces carry them.
//
// The image is requested with the average bits per luma pixel the layout
// needs, rounded down: 8 for grey, 12 for 4:2:0, 16 for 4:2:2, 24 for 4:4:4.
// The library's buffer holds stride x height x (bits + 1) / 8 bytes. For
// Y,U,V the nominal 8 + 16 x chroma area / luma area always fits; the Y+UV
// plane has luma-stride x chroma-height bytes whatever the chroma width, so
// there the bits are raised to what the planes take where the nominal value
// falls short (chroma narrower than half the luma, odd sizes rounded apart).
#pragma once

#include "rask/rask_image.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Tarvo::Support::Internal {

inline constexpr std::int32_t kGREY_BITS_PER_PIXEL = 8;
// Depth of a frame image: every plane holds 8-bit samples.
inline constexpr std::int32_t kFRAME_SAMPLE_DEPTH = 8;
// Widest luma plane whose stride fits 16 bits.
inline constexpr std::uint16_t kMAX_LUMA_WIDTH = 65532;

constexpr std::uint16_t LumaStride(std::uint16_t width) noexcept
{
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(width) + 3u) & ~3u);
}

// Chroma width x luma stride / luma width, integer division, kept to 16 bits;
// 0 while the luma width is unknown.
constexpr std::uint16_t ChromaStride(std::uint16_t chromaWidth, std::uint16_t lumaWidth) noexcept
{
    if (lumaWidth == 0)
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(chromaWidth) * LumaStride(lumaWidth) / lumaWidth);
}

// 8 + 16 x chroma area / luma area for the two chroma kinds. Worked out in 64
// bits: the 32-bit products overflow for large planes, and the quotient is the
// same wherever they do not.
constexpr std::int32_t ChromaBitsPerPixel(std::uint16_t lumaWidth, std::uint16_t lumaHeight,
                                          std::uint16_t chromaWidth, std::uint16_t chromaHeight) noexcept
{
    const std::int64_t lumaArea = static_cast<std::int64_t>(lumaWidth) * lumaHeight;
    if (lumaArea == 0)
        return 0;
    const std::int64_t bits = 8 + 16 * static_cast<std::int64_t>(chromaWidth) * chromaHeight / lumaArea;
    return bits > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int32_t>(bits);
}

// Bytes of a plane of `rows` rows `stride` bytes apart.
constexpr std::uint32_t PlaneSize(std::uint16_t stride, std::uint32_t rows) noexcept
{
    return static_cast<std::uint32_t>(stride) * rows;
}

// The luma plane of a frame image, as the readers report it: every value
// comes from the image, so it describes the pixels as they were laid out.
struct luma_plane {
    std::uint8_t* data;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t stride;

    std::uint32_t size() const noexcept { return PlaneSize(stride, height); }
    // The first byte after the luma plane, where the chroma planes begin.
    std::uint8_t* end() const noexcept { return data + static_cast<std::size_t>(stride) * height; }
};

inline luma_plane LumaPlaneOf(const rask_image* image) noexcept
{
    const auto width = static_cast<std::uint16_t>(image->width);
    return {image->data, width, static_cast<std::uint16_t>(image->height), LumaStride(width)};
}

// What follows the luma plane: nothing (grey), one UV plane with the luma
// stride (Y+UV), or a U and a V plane with the chroma stride (Y,U,V).
enum class chroma_layout : std::uint8_t { kNone, kInterleaved, kSeparate };

// Every plane of a frame. Plane 0 is the luma plane, planes 1 and up the
// chroma planes in buffer order (UV; or U, then V), all of `chromaRows` rows
// `chromaStride` bytes apart.
struct planar_planes {
    luma_plane luma;
    std::uint16_t chromaStride;
    std::uint16_t chromaRows;
    unsigned chromaCount;

    std::uint16_t stride(unsigned plane) const noexcept { return plane == 0 ? luma.stride : chromaStride; }
    std::uint32_t size(unsigned plane) const noexcept
    {
        return plane == 0 ? luma.size() : PlaneSize(chromaStride, chromaRows);
    }
    std::uint8_t* data(unsigned plane) const noexcept
    {
        if (plane == 0)
            return luma.data;
        return luma.end() + static_cast<std::size_t>(plane - 1) * chromaStride * chromaRows;
    }
    // The whole buffer, every plane.
    std::uint32_t size() const noexcept { return luma.size() + chromaCount * PlaneSize(chromaStride, chromaRows); }
    // The same without the 32-bit limit of the frame interfaces.
    std::uint64_t extent() const noexcept
    {
        return std::uint64_t{luma.size()} + std::uint64_t{chromaCount} * PlaneSize(chromaStride, chromaRows);
    }
};

// The planes of a frame of `layout` whose luma plane is `luma` and whose
// chroma planes hold `chromaWidth` x `chromaHeight` samples per component.
constexpr planar_planes PlanesOf(chroma_layout layout, const luma_plane& luma, std::uint16_t chromaWidth,
                                 std::uint16_t chromaHeight) noexcept
{
    switch (layout) {
    case chroma_layout::kInterleaved:
        return {luma, luma.stride, chromaHeight, 1};
    case chroma_layout::kSeparate:
        return {luma, ChromaStride(chromaWidth, luma.width), chromaHeight, 2};
    case chroma_layout::kNone:
        break;
    }
    return {luma, 0, 0, 0};
}

// Bits per pixel to ask of the library for a frame of `planes`: `nominal`
// (the kind's value above) wherever the library's stride x height x
// (bits + 1) / 8 bytes hold every plane, the least value that does
// otherwise. Saturates at the 32-bit maximum, which the library refuses.
inline std::int32_t FrameBitsPerPixel(const planar_planes& planes, std::int32_t nominal) noexcept
{
    const std::uint64_t lumaBytes = planes.luma.size();
    if (lumaBytes == 0)
        return nominal;
    // bits + 1 >= 8 x extent / luma bytes, rounded up.
    const std::uint64_t needed = (8 * planes.extent() + lumaBytes - 1) / lumaBytes - 1;
    const std::uint64_t bits = needed > static_cast<std::uint64_t>(nominal) ? needed : static_cast<std::uint64_t>(nominal);
    return bits > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
        ? std::numeric_limits<std::int32_t>::max()
        : static_cast<std::int32_t>(bits);
}

} // namespace Tarvo::Support::Internal
