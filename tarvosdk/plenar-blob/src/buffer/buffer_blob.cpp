// The byte buffer blob and its embedded reader.
#include "tarvo/support/blob/buffer/buffer_blob.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using bytes_reader = buffer_blob::reader;

// Maps face names to casts of the embedded reader. "like" and buffer_reader_like give the same
// face, and destroyable_like goes through blob_reader_like.
constexpr face_entry<bytes_reader> kReaderFaces[] = {
    {"buffer_reader_like", &face_of<bytes_reader, buffer_reader_like>},
    {"like", &face_of<bytes_reader, buffer_reader_like>},
    {"blob_reader_like", &face_of<bytes_reader, blob_reader_like>},
    {"destroyable_like", &face_of<bytes_reader, blob_reader_like>},
};

} // namespace

// mReader keeps only a reference to the blob, so it can be built before mBytes. The byte vector is
// moved in without a copy.
buffer_blob::buffer_blob(std::uint64_t ts, std::string ref, std::string format, std::vector<std::uint8_t> bytes) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mBytes(std::move(bytes))
{
}

// Hands out the one embedded reader rather than allocating one. Every call returns the same
// object, valid only as long as the blob.
blob_reader_like* buffer_blob::createReader()
{
    return &mReader;
}

const void* buffer_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* buffer_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

std::uint32_t buffer_blob::reader::getBufferSize() const
{
    // The size is narrowed to 32 bits by the cast.
    return static_cast<std::uint32_t>(mBlob.mBytes.size());
}

const std::uint8_t* buffer_blob::reader::getBuffer() const
{
    // Returns null for an empty buffer, so callers must check the size or the pointer before
    // reading.
    return mBlob.mBytes.empty() ? nullptr : mBlob.mBytes.data();
}

} // namespace Tarvo::Support::Internal
