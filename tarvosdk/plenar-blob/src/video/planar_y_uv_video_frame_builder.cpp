// The Y + interleaved UV frame builder: the Y plane, then one UV plane with
// the luma stride and the chroma height, in the frame's image.
#include "tarvo/support/blob/video/planar_y_uv_video_frame_builder.h"

#include "tarvo/support/blob/video/planar_frame_geometry.h"
#include "tarvo/support/blob/video/planar_y_uv_video_frame_blob.h"
#include "tarvo/support/query_faces.h"

#include <cstddef>

namespace Tarvo::Support::Internal {
namespace {

using builder = planar_y_uv_video_frame_builder;

constexpr face_entry<builder> kBuilderFaces[] = {
    {"planar_y_uv_video_frame_builder_like", &face_of<builder, planar_y_uv_video_frame_builder_like>},
    {"planar_y_video_frame_builder_like", &face_of<builder, planar_y_video_frame_builder_like>},
    {"buffer_builder_like", &face_of<builder, buffer_builder_like>},
    {"blob_builder_like", &face_of<builder, blob_builder_like>},
    {"destroyable_like", &face_of<builder, blob_builder_like>},
    {"like", &face_of<builder, planar_y_uv_video_frame_builder_like>},
};

} // namespace

builder::planar_y_uv_video_frame_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mCore(kY_UV_FRAME_KIND, ts, std::move(ref), std::move(format))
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

blob_like* builder::build()
{
    return mCore.build<planar_y_uv_video_frame_blob>(mCore.chromaHeight());
}

int builder::setupBuffer(std::uint32_t size)
{
    return mCore.setupBuffer(size);
}

std::uint8_t* builder::allocBuffer(std::uint32_t* size)
{
    rask_image* image = mCore.image("allocBuffer");
    if (image == nullptr)
        return nullptr;
    if (size != nullptr)
        *size = PlaneSize(LumaStride(mCore.lumaWidth()), std::uint32_t{mCore.lumaHeight()} + mCore.chromaHeight());
    return image->data;
}

int builder::setupLuma(std::uint16_t width, std::uint16_t height)
{
    return mCore.setupLuma(width, height);
}

std::uint8_t* builder::allocBufferY(std::uint16_t* stride)
{
    rask_image* image = mCore.image("allocBufferY");
    if (image == nullptr || image->data == nullptr)
        return nullptr;
    if (stride != nullptr)
        *stride = LumaStride(mCore.lumaWidth());
    return image->data;
}

int builder::setupChroma(std::uint16_t width, std::uint16_t height)
{
    return mCore.setupChroma(width, height);
}

std::uint8_t* builder::allocBufferUv(std::uint16_t* stride)
{
    rask_image* image = mCore.image("allocBufferUv");
    if (image == nullptr)
        return nullptr;
    const std::uint16_t lumaStride = LumaStride(mCore.lumaWidth());
    if (stride != nullptr)
        *stride = lumaStride;
    return image->data + static_cast<std::size_t>(lumaStride) * mCore.lumaHeight();
}

} // namespace Tarvo::Support::Internal
