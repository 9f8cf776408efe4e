// The make/model track blob and its embedded reader.
#include "tarvo/support/blob/mmr/mmr_track_blob.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using track_reader = mmr_track_blob::reader;

// Maps face names to casts of the track reader. "like" and mmr_track_reader_like give the same
// face, and destroyable_like goes through blob_reader_like.
constexpr face_entry<track_reader> kReaderFaces[] = {
    {"mmr_track_reader_like", &face_of<track_reader, mmr_track_reader_like>},
    {"like", &face_of<track_reader, mmr_track_reader_like>},
    {"blob_reader_like", &face_of<track_reader, blob_reader_like>},
    {"destroyable_like", &face_of<track_reader, blob_reader_like>},
};

} // namespace

// The values struct is moved in, so its strings are handed over without a copy.
mmr_track_blob::mmr_track_blob(std::uint64_t ts, std::string ref, std::string format, mmr_track_values values) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mValues(std::move(values))
{
}

blob_reader_like* mmr_track_blob::createReader()
{
    // The one embedded reader; no allocation, and it is valid only while the blob lives.
    return &mReader;
}

const void* mmr_track_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* mmr_track_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

const char* mmr_track_blob::reader::getMake() const
{
    // Never null. A name passed as null to setup reads back as an empty string. The pointer is
    // valid only as long as the blob.
    return mBlob.mValues.make.c_str();
}

const char* mmr_track_blob::reader::getModel() const
{
    return mBlob.mValues.model.c_str();
}

const char* mmr_track_blob::reader::getClass() const
{
    return mBlob.mValues.vehicleClass.c_str();
}

// The confidences are returned exactly as given to setup; no range is enforced.
float mmr_track_blob::reader::getMakeConfidence() const
{
    return mBlob.mValues.makeConfidence;
}

float mmr_track_blob::reader::getModelConfidence() const
{
    return mBlob.mValues.modelConfidence;
}

float mmr_track_blob::reader::getClassConfidence() const
{
    return mBlob.mValues.classConfidence;
}

} // namespace Tarvo::Support::Internal
