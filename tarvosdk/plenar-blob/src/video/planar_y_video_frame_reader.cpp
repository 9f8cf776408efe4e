// The names the grey frame's reader answers.
#include "tarvo/support/blob/video/planar_y_video_frame_reader.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using reader = planar_y_video_frame_reader;

// The grey reader answers image, grey, buffer and blob reader names. "like" and "destroyable_like"
// resolve to blob_reader_like.
constexpr face_entry<reader> kReaderFaces[] = {
    {"rask_image_reader_like", &face_of<reader, rask_image_reader_like>},
    {"planar_y_video_frame_reader_like", &face_of<reader, planar_y_video_frame_reader_like>},
    {"buffer_reader_like", &face_of<reader, buffer_reader_like>},
    {"blob_reader_like", &face_of<reader, blob_reader_like>},
    {"destroyable_like", &face_of<reader, blob_reader_like>},
    {"like", &face_of<reader, blob_reader_like>},
};

} // namespace

// Looks up the name for the given reader in kReaderFaces.
const void* reader::findFace(const reader* self, const char* name) noexcept
{
    return QueryFaces(self, name, kReaderFaces);
}

} // namespace Tarvo::Support::Internal
