// A counted image as the library keeps it: the public record first (so a
// rask_image* handed out is the start of this block), then the library's own
// bookkeeping, then the pixels in the same allocation.
//
// One allocation per image keeps create and release cheap and lets the pixels
// follow the header at a fixed, 64-byte aligned offset.
#pragma once

#include "rask/rask_image.h"

#include <atomic>
#include <cstdint>

namespace rask_internal {

constexpr uint32_t kCountedImageMagic = 0x52494d47; // "RIMG"

struct counted_image {
    rask_image record;
    uint32_t magic;
    int32_t bitsPerPixel;
    std::atomic<uint32_t> references;
    uint64_t stride;
    uint64_t capacity;
    // Set once a plate recogniser recorded what the image showed
    // (image_sightings.h); freeing the image then forgets the record.
    std::atomic<bool> hasSightings;
};

// The counted image behind `image`, or null for a null pointer or a caller's
// record.
inline counted_image* AsCounted(const rask_image* image) noexcept
{
    if (image == nullptr || (image->flags & RASK_IMAGE_COUNTED) == 0)
        return nullptr;
    auto* counted = reinterpret_cast<counted_image*>(const_cast<rask_image*>(image));
    return counted->magic == kCountedImageMagic ? counted : nullptr;
}

// Bytes between the rows of the first plane of any image the library reads:
// the aligned stride of a counted image, the width for a caller's record.
inline uint64_t ImageRowStride(const rask_image* image) noexcept
{
    if (const counted_image* counted = AsCounted(image))
        return counted->stride;
    return image == nullptr ? 0 : image->width;
}

} // namespace rask_internal
