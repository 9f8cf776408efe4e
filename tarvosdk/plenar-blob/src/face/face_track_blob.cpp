// The face track blob and its embedded reader.
#include "tarvo/support/blob/face/face_track_blob.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using track_reader = face_track_blob::reader;

// Maps face names to casts of the track reader. "like" and face_track_reader_like give the same
// face, and destroyable_like goes through blob_reader_like.
constexpr face_entry<track_reader> kReaderFaces[] = {
    {"face_track_reader_like", &face_of<track_reader, face_track_reader_like>},
    {"like", &face_of<track_reader, face_track_reader_like>},
    {"blob_reader_like", &face_of<track_reader, blob_reader_like>},
    {"destroyable_like", &face_of<track_reader, blob_reader_like>},
};

} // namespace

// The track values are copied from the builder's struct. mReader keeps only a reference to this
// blob.
face_track_blob::face_track_blob(std::uint64_t ts, std::string ref, std::string format,
                                 const face_track_values& values) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mValues(values)
{
}

blob_reader_like* face_track_blob::createReader()
{
    // The one embedded reader; no allocation and no separate lifetime from the blob.
    return &mReader;
}

const void* face_track_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* face_track_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

std::uint64_t face_track_blob::reader::getId() const
{
    // The track id as given to setupTrack, with no check for uniqueness.
    return mBlob.mValues.id;
}

std::uint8_t face_track_blob::reader::getState() const
{
    // Never 0 for tracks set up through setupTrack, because that call rejects state 0.
    return mBlob.mValues.state;
}

std::uint64_t face_track_blob::reader::getMinTs() const
{
    return mBlob.mValues.minTs;
}

std::uint64_t face_track_blob::reader::getMaxTs() const
{
    return mBlob.mValues.maxTs;
}

std::uint64_t face_track_blob::reader::getBestTs() const
{
    return mBlob.mValues.bestTs;
}

// Only the bbox at bestTs is stored, so any other timestamp fails. For example, with bestTs 1000,
// getBbox(999, &r) returns false and leaves r unchanged. A null out also returns false.
bool face_track_blob::reader::getBbox(std::uint64_t ts, rect2_i16* out) const
{
    if (out == nullptr || ts != mBlob.mValues.bestTs)
        return false;
    *out = mBlob.mValues.bbox;
    return true;
}

} // namespace Tarvo::Support::Internal
