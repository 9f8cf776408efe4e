// The Y + interleaved UV frame builder: the Y plane, then one UV plane with
// the luma stride and the chroma height, in the frame's image.
#include "tarvo/support/blob/video/planar_y_uv_video_frame_builder.h"

#include "tarvo/support/query_faces.h"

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

const void* builder::findFace(const builder* self, const char* name) noexcept
{
    return QueryFaces(self, name, kBuilderFaces);
}

int builder::setupChroma(std::uint16_t width, std::uint16_t height)
{
    return mCore.setupChroma(width, height);
}

std::uint8_t* builder::allocBufferUv(std::uint16_t* stride)
{
    return mCore.plane("allocBufferUv", 1, stride);
}

} // namespace Tarvo::Support::Internal
