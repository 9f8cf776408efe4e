/*
 * Paints a test picture into a frame. The first plane gets a ramp from Luma over the column, row
 * and frame index, and every later plane is set to 128. Rows are reached by stride, so any bytes
 * past plane.bytes stay untouched.
 */
#include "plenar_host/pattern_generator.h"

#include <cstring>

namespace plenar_host {

namespace {

void FillRamp(const frame_plane& plane, std::uint64_t index, unsigned bytesPerPixel) noexcept
{
    for (std::uint32_t y = 0; y < plane.rows; ++y) {
        std::uint8_t* row = plane.data + static_cast<std::size_t>(y) * plane.stride;
        for (std::uint32_t b = 0; b < plane.bytes; ++b)
            row[b] = pattern_generator::Luma(b / bytesPerPixel, y, index);
    }
}

void FillNeutral(const frame_plane& plane) noexcept
{
    for (std::uint32_t y = 0; y < plane.rows; ++y)
        std::memset(plane.data + static_cast<std::size_t>(y) * plane.stride, 128, plane.bytes);
}

} // namespace

void pattern_generator::fill(const frame_image& image) noexcept
{
    if (image.plane_count <= 0)
        return;
    FillRamp(image.planes[0], image.index, image.kind == frame_kind::bgr ? 3 : 1);
    for (int i = 1; i < image.plane_count; ++i)
        FillNeutral(image.planes[i]);
}

} // namespace plenar_host
