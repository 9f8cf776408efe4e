// Shared steps of the planar frame builders: size checks, laying the frame out
// in a recognition library image on the first buffer request, refusals.
#include "tarvo/support/blob/video/planar_frame_builder_core.h"

#include "tarvo/status.h"
#include "tarvo/support/log.h"

namespace Tarvo::Support::Internal {

planar_frame_builder_core::planar_frame_builder_core(const planar_frame_kind& kind, std::uint64_t ts, std::string ref,
                                                     std::string format) noexcept
    : mKind(kind)
    , mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

int planar_frame_builder_core::setupLuma(std::uint16_t width, std::uint16_t height) noexcept
{
    // Once image() has created the image, the sizes are fixed, because changing them would no
    // longer match the pixels already allocated.
    if (mImage) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_OPERATION");
        return kS_INVALID_OPERATION;
    }
    // A wider plane has no 16-bit stride: its rows could not be described.
    if (width == 0 || height == 0 || width > kMAX_LUMA_WIDTH) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (w:%u, h:%u)", unsigned{width}, unsigned{height});
        return kS_INVALID_PARAMS;
    }
    // The sizes are only stored here, and the image is created later, on the first buffer request.
    mLumaWidth = width;
    mLumaHeight = height;
    return kS_OK;
}

int planar_frame_builder_core::setupChroma(std::uint16_t width, std::uint16_t height) noexcept
{
    // Same refusal as in setupLuma, but logged at warning level.
    if (mImage) {
        TARVO_LOG(kLOG_WARNING, "fail: kS_INVALID_OPERATION");
        return kS_INVALID_OPERATION;
    }
    // Unlike luma, the chroma width has no upper bound here.
    if (width == 0 || height == 0) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (w:%u, h:%u)", unsigned{width}, unsigned{height});
        return kS_INVALID_PARAMS;
    }
    mChromaWidth = width;
    mChromaHeight = height;
    return kS_OK;
}

int planar_frame_builder_core::setupBuffer(std::uint32_t size) noexcept
{
    // The buffer's size follows from the frame's geometry.
    TARVO_LOG(kLOG_WARNING, "fail: kS_UNSUPPORTED (size:%u)", size);
    // Every size is refused, since the buffer size comes from setupLuma and setupChroma instead.
    return kS_UNSUPPORTED;
}

rask_image* planar_frame_builder_core::image(const char* request) noexcept
{
    // The image is created once, on the first successful request. Later calls return the same
    // pointer without checking the sizes again.
    if (mImage)
        return mImage.get();

    // Checked in this order; the first size still missing is reported.
    struct size_check {
        std::uint16_t value;
        const char* message;
        int level;
    };
    // Luma entries log at the level the kind chooses, and chroma entries always log as warnings.
    const size_check checks[] = {
        {mLumaWidth, "fail: kS_INVALID_PARAMS (luma-w:%u)", mKind.lumaRequestLevel},
        {mLumaHeight, "fail: kS_INVALID_PARAMS (luma-h:%u)", mKind.lumaRequestLevel},
        {mChromaWidth, "fail: kS_INVALID_PARAMS (chroma-w:%u)", kLOG_WARNING},
        {mChromaHeight, "fail: kS_INVALID_PARAMS (chroma-h:%u)", kLOG_WARNING},
    };
    // A kind without chroma checks only the first two entries. For example, a grey frame with luma
    // 640 × 480 passes even though its chroma sizes are 0.
    const std::size_t count = mKind.hasChroma() ? 4 : 2;
    for (std::size_t i = 0; i < count; ++i) {
        if (checks[i].value == 0) {
            // Only a zero value reaches this line, so the logged number is always 0. The log is
            // filed under the caller's request name, such as "allocBuffer".
            TARVO_LOG_AS(request, checks[i].level, checks[i].message, unsigned{checks[i].value});
            return nullptr;
        }
    }

    // Kinds with chroma derive the nominal bits per pixel from both plane sizes, and grey kinds
    // use the fixed grey value.
    const std::int32_t nominal = mKind.hasChroma()
        ? ChromaBitsPerPixel(mLumaWidth, mLumaHeight, mChromaWidth, mChromaHeight)
        : kGREY_BITS_PER_PIXEL;
    // Planes laid out from no pixels yet: only their sizes count here.
    const luma_plane unplaced{nullptr, mLumaWidth, mLumaHeight, LumaStride(mLumaWidth)};
    // The layout uses null data because only the plane sizes feed the bits-per-pixel result.
    const std::int32_t bitsPerPixel =
        FrameBitsPerPixel(PlanesOf(mKind.chroma, unplaced, mChromaWidth, mChromaHeight), nominal);
    // The image takes the luma dimensions. On failure mImage stays empty, so a later request tries
    // to create it again.
    rask_image* image = RaskImageCreate(mLumaWidth, mLumaHeight, bitsPerPixel, 0);
    if (image == nullptr) {
        TARVO_LOG_AS(request, kLOG_ERROR, "fail: RaskImageCreate");
        return nullptr;
    }
    // The sample depth is set only for kinds with chroma.
    if (mKind.hasChroma())
        image->depth = kFRAME_SAMPLE_DEPTH;
    // mImage takes ownership, and later image() calls return this same image.
    mImage = rask_image_ptr::adopt(image);
    return image;
}

planar_planes planar_frame_builder_core::planes(rask_image* image) const noexcept
{
    // The layout is rebuilt on each call from the image's data and the stored sizes.
    const luma_plane luma{image->data, mLumaWidth, mLumaHeight, LumaStride(mLumaWidth)};
    return PlanesOf(mKind.chroma, luma, mChromaWidth, mChromaHeight);
}

std::uint8_t* planar_frame_builder_core::buffer(std::uint32_t* size) noexcept
{
    // Logged under "allocBuffer" if the image cannot be made.
    rask_image* image = this->image("allocBuffer");
    if (image == nullptr)
        return nullptr;
    if (size != nullptr)
        *size = planes(image).size();
    return image->data;
}

// An image without pixels has no planes to point into.
std::uint8_t* planar_frame_builder_core::plane(const char* request, unsigned plane, std::uint16_t* stride) noexcept
{
    rask_image* image = this->image(request);
    // Unlike buffer(), an image whose data is null is also refused here.
    if (image == nullptr || image->data == nullptr)
        return nullptr;
    const planar_planes layout = planes(image);
    if (stride != nullptr)
        *stride = layout.stride(plane);
    return layout.data(plane);
}

void planar_frame_builder_core::logNoBuffer() noexcept
{
    // Both build refusals are logged under the name "build", whichever builder calls them.
    TARVO_LOG_AS("build", kLOG_WARNING, "fail: buffer is not provided");
}

void planar_frame_builder_core::logNoMemory() noexcept
{
    TARVO_LOG_AS("build", kLOG_ERROR, "fail: out of memory");
}

} // namespace Tarvo::Support::Internal
