// Counted images: RaskImageCreate, RaskImageRetain, RaskImageRelease and the
// image part of the control API.
//
// References follow the usual pattern for counted objects shared across
// threads: taking one needs no ordering (the caller already holds one, so the
// image cannot go away meanwhile); giving one up is a release operation so
// that every write made through the image happens before the count can reach
// zero, and the thread that reaches zero issues an acquire fence before freeing
// so it sees all those writes finished.
#include "counted_image.h"
#include "fault_points.h"
#include "image_sightings.h"

#include "rask/rask_control.h"

#include <cstdlib>
#include <new>

namespace {

using rask_internal::counted_image;

constexpr uint64_t kPixelAlignment = 64;
constexpr int32_t kMaxBitsPerPixel = 1024;
// Header size rounded up so that the pixels start 64-byte aligned.
constexpr uint64_t kPixelOffset = (sizeof(counted_image) + kPixelAlignment - 1) & ~(kPixelAlignment - 1);

std::atomic<int64_t> gLiveImages{0};
std::atomic<uint64_t> gImagesCreated{0};

// Capacity guaranteed by the header: stride x height x (bpp + 1) / 8, rounded
// up. The extra eighth of a row per bit absorbs the rounding down of the
// average cost per pixel, so any planar layout that cost stands for fits.
uint64_t Capacity(uint64_t stride, uint64_t height, int32_t bitsPerPixel)
{
    const unsigned __int128 bits = static_cast<unsigned __int128>(stride) * height * (static_cast<uint64_t>(bitsPerPixel) + 1);
    const unsigned __int128 bytes = (bits + 7) / 8;
    return bytes > UINT64_MAX / 2 ? 0 : static_cast<uint64_t>(bytes);
}

// GCC names a ThreadSanitizer build with a macro, clang (before 18) only
// through __has_feature.
#if defined(__SANITIZE_THREAD__)
#define RASK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RASK_THREAD_SANITIZER 1
#endif
#endif

// True for the caller that gave up the last reference.
bool DropReference(std::atomic<uint32_t>& references)
{
#if defined(RASK_THREAD_SANITIZER)
    // ThreadSanitizer does not model fences; the combined order is equivalent.
    return references.fetch_sub(1, std::memory_order_acq_rel) == 1;
#else
    if (references.fetch_sub(1, std::memory_order_release) != 1)
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
#endif
}

void Free(counted_image* image)
{
    if (image->hasSightings.load(std::memory_order_relaxed))
        rask_internal::ForgetSightings(image->record.data);
    image->magic = 0;
    image->~counted_image();
    std::free(image);
    gLiveImages.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {

RASK_API rask_image* RaskImageCreate(int64_t width, int64_t height, int32_t bitsPerPixel, uint32_t /*flags*/)
{
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > kMaxBitsPerPixel)
        return nullptr;
    if (rask_internal::ShouldFail("RaskImageCreate"))
        return nullptr;
    const uint64_t stride = RASK_IMAGE_ROW_STRIDE(width);
    const uint64_t capacity = Capacity(stride, static_cast<uint64_t>(height), bitsPerPixel);
    if (capacity == 0 || capacity > UINT64_MAX - kPixelOffset)
        return nullptr;

    void* block = nullptr;
    if (::posix_memalign(&block, kPixelAlignment, kPixelOffset + capacity) != 0)
        return nullptr;
    auto* image = new (block) counted_image{};
    image->record.flags = RASK_IMAGE_COUNTED;
    image->record.width = static_cast<uint64_t>(width);
    image->record.height = static_cast<uint64_t>(height);
    image->record.depth = bitsPerPixel;
    image->record.data = static_cast<uint8_t*>(block) + kPixelOffset;
    image->magic = rask_internal::kCountedImageMagic;
    image->bitsPerPixel = bitsPerPixel;
    image->references.store(1, std::memory_order_relaxed);
    image->stride = stride;
    image->capacity = capacity;

    gLiveImages.fetch_add(1, std::memory_order_relaxed);
    gImagesCreated.fetch_add(1, std::memory_order_relaxed);
    return &image->record;
}

RASK_API int RaskImageRetain(rask_image* record, uint32_t /*flags*/)
{
    counted_image* image = rask_internal::AsCounted(record);
    if (image == nullptr)
        return -1;
    image->references.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

RASK_API int RaskImageRelease(rask_image* record, uint32_t /*flags*/, uint32_t /*reserved*/)
{
    counted_image* image = rask_internal::AsCounted(record);
    if (image == nullptr)
        return -1;
    if (DropReference(image->references))
        Free(image);
    return 0;
}

RASK_API int64_t RaskControlLiveImages(void)
{
    return gLiveImages.load(std::memory_order_relaxed);
}

RASK_API uint64_t RaskControlImagesCreated(void)
{
    return gImagesCreated.load(std::memory_order_relaxed);
}

RASK_API int RaskControlImageInfo(const rask_image* record, rask_image_info* out)
{
    const counted_image* image = rask_internal::AsCounted(record);
    if (image == nullptr || out == nullptr)
        return -1;
    out->stride = image->stride;
    out->capacity = image->capacity;
    out->bits_per_pixel = image->bitsPerPixel;
    out->references = image->references.load(std::memory_order_relaxed);
    return 0;
}

} // extern "C"
