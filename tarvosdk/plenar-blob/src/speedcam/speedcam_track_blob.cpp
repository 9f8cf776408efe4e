// The speed-camera track blob and its embedded reader.
#include "tarvo/support/blob/speedcam/speedcam_track_blob.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using track_reader = speedcam_track_blob::reader;

// Names this reader answers through QueryFaces and QueryFacesMutable. "like" resolves to the
// speed-camera reader face, and "destroyable_like" resolves to the blob_reader_like face.
constexpr face_entry<track_reader> kReaderFaces[] = {
    {"speedcam_track_reader_like", &face_of<track_reader, speedcam_track_reader_like>},
    {"like", &face_of<track_reader, speedcam_track_reader_like>},
    {"blob_reader_like", &face_of<track_reader, blob_reader_like>},
    {"destroyable_like", &face_of<track_reader, blob_reader_like>},
};

} // namespace

speedcam_track_blob::speedcam_track_blob(std::uint64_t ts, std::string ref, std::string format, double speed) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mSpeed(speed)
{
}

blob_reader_like* speedcam_track_blob::createReader()
{
    // Every call returns the same embedded reader rather than a new object, and the pointer is
    // valid only while this blob exists.
    return &mReader;
}

const void* speedcam_track_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* speedcam_track_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

double speedcam_track_blob::reader::getSpeed() const
{
    // The value is the speed the builder's last setup call stored when the blob was built.
    return mBlob.mSpeed;
}

} // namespace Tarvo::Support::Internal
