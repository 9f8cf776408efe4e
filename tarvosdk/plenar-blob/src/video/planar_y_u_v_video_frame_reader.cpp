// The names and the U and V planes of the Y, U, V frame's reader.
#include "tarvo/support/blob/video/planar_y_u_v_video_frame_reader.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using reader = planar_y_u_v_video_frame_reader;

// In this table "like" resolves to blob_reader_like, and the reader also answers the grey reader
// face.
constexpr face_entry<reader> kReaderFaces[] = {
    {"rask_image_reader_like", &face_of<reader, rask_image_reader_like>},
    {"planar_y_video_frame_reader_like", &face_of<reader, planar_y_video_frame_reader_like>},
    {"planar_y_u_v_video_frame_reader_like", &face_of<reader, planar_y_u_v_video_frame_reader_like>},
    {"buffer_reader_like", &face_of<reader, buffer_reader_like>},
    {"blob_reader_like", &face_of<reader, blob_reader_like>},
    {"destroyable_like", &face_of<reader, blob_reader_like>},
    {"like", &face_of<reader, blob_reader_like>},
};

// Plane indices in the layout that planes() returns: 1 is U and 2 is V.
constexpr unsigned kU_PLANE = 1;
constexpr unsigned kV_PLANE = 2;

} // namespace

// Resolves a face name for the given reader against kReaderFaces.
const void* reader::findFace(const reader* self, const char* name) noexcept
{
    return QueryFaces(self, name, kReaderFaces);
}

std::uint16_t reader::getStrideU() const
{
    // Each getter rebuilds the layout with planes() and picks a single plane from it.
    return planes().stride(kU_PLANE);
}

std::uint32_t reader::getBufferSizeU() const
{
    return planes().size(kU_PLANE);
}

const std::uint8_t* reader::getBufferU() const
{
    return planes().data(kU_PLANE);
}

std::uint16_t reader::getStrideV() const
{
    return planes().stride(kV_PLANE);
}

std::uint32_t reader::getBufferSizeV() const
{
    return planes().size(kV_PLANE);
}

const std::uint8_t* reader::getBufferV() const
{
    return planes().data(kV_PLANE);
}

} // namespace Tarvo::Support::Internal
