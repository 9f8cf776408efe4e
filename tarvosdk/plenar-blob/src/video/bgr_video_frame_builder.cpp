// The packed BGR frame builder: a zero-filled byte buffer of its own, moved
// into the frame by build().
#include "tarvo/support/blob/video/bgr_video_frame_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/video/bgr_video_frame_blob.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>
#include <utility>

namespace Tarvo::Support::Internal {
namespace {

using builder = bgr_video_frame_builder;

constexpr face_entry<builder> kBuilderFaces[] = {
    {"bgr_frame_builder_like", &face_of<builder, bgr_frame_builder_like>},
    {"blob_builder_like", &face_of<builder, blob_builder_like>},
    {"destroyable_like", &face_of<builder, blob_builder_like>},
    {"like", &face_of<builder, bgr_frame_builder_like>},
};

constexpr std::uint32_t kBYTES_PER_PIXEL = 3;

} // namespace

builder::bgr_video_frame_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kBuilderFaces);
}

void* builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kBuilderFaces);
}

void builder::destroy()
{
    delete this;
}

int builder::setup(std::uint16_t width, std::uint16_t height)
{
    if (!mPixels.empty()) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_OPERATION");
        return kS_INVALID_OPERATION;
    }
    // A wider frame's stride does not fit 16 bits: a truncated stride would
    // size the buffer smaller than the rows a caller writes.
    if (width == 0 || height == 0 || width > kMAX_BGR_WIDTH) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (w:%u, h:%u)", unsigned{width}, unsigned{height});
        return kS_INVALID_PARAMS;
    }
    const auto stride = static_cast<std::uint16_t>(kBYTES_PER_PIXEL * width);
    try {
        mPixels.assign(static_cast<std::size_t>(stride) * height, 0);
    } catch (const std::bad_alloc&) {
        TARVO_LOG(kLOG_ERROR, "fail: out of memory");
        return kS_FAILED;
    }
    mWidth = width;
    mHeight = height;
    mStride = stride;
    return kS_OK;
}

std::uint8_t* builder::allocBuffer(std::uint16_t* stride)
{
    if (stride != nullptr)
        *stride = mPixels.empty() ? 0 : mStride;
    return mPixels.empty() ? nullptr : mPixels.data();
}

blob_like* builder::build()
{
    // Arguments are evaluated only once the allocation succeeded, so a
    // refusal leaves the builder as it was.
    blob_like* frame = new (std::nothrow)
        bgr_video_frame_blob(mTs, std::move(mRef), std::move(mFormat), mWidth, mHeight, mStride, std::move(mPixels));
    if (frame == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: out of memory");
        return nullptr;
    }
    mRef.clear();
    mFormat.clear();
    mPixels.clear();
    mWidth = mHeight = mStride = 0;
    return frame;
}

} // namespace Tarvo::Support::Internal
