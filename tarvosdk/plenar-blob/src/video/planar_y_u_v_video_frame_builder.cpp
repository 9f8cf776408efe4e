// The Y, U, V frame builder: the Y plane, then the U plane, then the V plane,
// each chroma plane with the chroma stride, in the frame's image.
#include "tarvo/support/blob/video/planar_y_u_v_video_frame_builder.h"

#include "tarvo/support/blob/video/planar_frame_geometry.h"
#include "tarvo/support/blob/video/planar_y_u_v_video_frame_blob.h"
#include "tarvo/support/query_faces.h"

#include <cstddef>

namespace Tarvo::Support::Internal {
namespace {

using builder = planar_y_u_v_video_frame_builder;

// This builder also answers the grey builder face, so a caller asking for
// planar_y_video_frame_builder_like gets this object. "destroyable_like" resolves to
// blob_builder_like.
constexpr face_entry<builder> kBuilderFaces[] = {
    {"planar_y_u_v_video_frame_builder_like", &face_of<builder, planar_y_u_v_video_frame_builder_like>},
    {"planar_y_video_frame_builder_like", &face_of<builder, planar_y_video_frame_builder_like>},
    {"buffer_builder_like", &face_of<builder, buffer_builder_like>},
    {"blob_builder_like", &face_of<builder, blob_builder_like>},
    {"destroyable_like", &face_of<builder, blob_builder_like>},
    {"like", &face_of<builder, planar_y_u_v_video_frame_builder_like>},
};

} // namespace

builder::planar_y_u_v_video_frame_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mCore(kY_U_V_FRAME_KIND, ts, std::move(ref), std::move(format))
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
    // The chroma sizes are passed on to the blob through the core's build template.
    return mCore.build<planar_y_u_v_video_frame_blob>(mCore.chromaWidth(), mCore.chromaHeight());
}

std::uint16_t builder::chromaStride() const noexcept
{
    // Each call derives the stride from the current chroma and luma widths, so U and V always
    // share one stride.
    return ChromaStride(mCore.chromaWidth(), mCore.lumaWidth());
}

int builder::setupBuffer(std::uint32_t size)
{
    // The core refuses every explicit size.
    return mCore.setupBuffer(size);
}

std::uint8_t* builder::allocBuffer(std::uint32_t* size)
{
    rask_image* image = mCore.image("allocBuffer");
    if (image == nullptr)
        return nullptr;
    if (size != nullptr)
        *size = 2 * PlaneSize(chromaStride(), mCore.chromaHeight())
            + PlaneSize(LumaStride(mCore.lumaWidth()), mCore.lumaHeight());
    return image->data;
}

int builder::setupLuma(std::uint16_t width, std::uint16_t height)
{
    return mCore.setupLuma(width, height);
}

std::uint8_t* builder::allocBufferY(std::uint16_t* stride)
{
    rask_image* image = mCore.image("allocBufferY");
    // Unlike allocBuffer, allocBufferU and allocBufferV, this also refuses an image whose data is
    // null.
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

std::uint8_t* builder::allocBufferU(std::uint16_t* stride)
{
    rask_image* image = mCore.image("allocBufferU");
    if (image == nullptr)
        return nullptr;
    if (stride != nullptr)
        *stride = chromaStride();
    // U starts right after Y, at luma stride × luma height bytes. The size_t cast keeps the
    // product of two 16-bit values out of int arithmetic.
    return image->data + static_cast<std::size_t>(LumaStride(mCore.lumaWidth())) * mCore.lumaHeight();
}

std::uint8_t* builder::allocBufferV(std::uint16_t* stride)
{
    rask_image* image = mCore.image("allocBufferV");
    if (image == nullptr)
        return nullptr;
    // One computed stride serves both the reported stride and the offset, so the two cannot
    // disagree.
    const std::uint16_t chroma = chromaStride();
    if (stride != nullptr)
        *stride = chroma;
    // V starts after Y and U, offset by one more chroma stride × chroma height.
    return image->data + static_cast<std::size_t>(LumaStride(mCore.lumaWidth())) * mCore.lumaHeight()
        + static_cast<std::size_t>(chroma) * mCore.chromaHeight();
}

} // namespace Tarvo::Support::Internal
