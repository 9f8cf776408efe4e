// The wanted track blob and its embedded reader.
#include "tarvo/support/blob/wanted/wanted_track_blob.h"

#include "tarvo/support/blob/wanted/wanted_match_enumerator.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

using track_reader = wanted_track_blob::reader;

// "destroyable_like" maps to the blob_reader_like face, so destroying through it reaches the same
// pointer as the reader face. "like" gives the typed wanted-track reader face.
constexpr face_entry<track_reader> kReaderFaces[] = {
    {"wanted_track_reader_like", &face_of<track_reader, wanted_track_reader_like>},
    {"like", &face_of<track_reader, wanted_track_reader_like>},
    {"blob_reader_like", &face_of<track_reader, blob_reader_like>},
    {"destroyable_like", &face_of<track_reader, blob_reader_like>},
};

} // namespace

wanted_track_blob::wanted_track_blob(std::uint64_t ts, std::string ref, std::string format, std::wstring listName,
                                     std::vector<wanted_match> matches) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mListName(std::move(listName))
    , mMatches(std::move(matches))
{
}

// The reader is a member of the blob, not a fresh allocation. Every call returns the same object,
// and that object lives exactly as long as the blob.
blob_reader_like* wanted_track_blob::createReader()
{
    return &mReader;
}

const void* wanted_track_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* wanted_track_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

const wchar_t* wanted_track_blob::reader::getListName() const
{
    // The pointer refers to the blob's own list name, so it is valid only while the blob lives.
    return mBlob.mListName.c_str();
}

// Each call allocates a new enumerator over the blob's matches. Because it uses nothrow new, it
// returns null instead of throwing when memory runs out.
wanted_match_enumerator_like* wanted_track_blob::reader::getListMatches()
{
    return new (std::nothrow) wanted_match_enumerator(mBlob.mMatches);
}

} // namespace Tarvo::Support::Internal
