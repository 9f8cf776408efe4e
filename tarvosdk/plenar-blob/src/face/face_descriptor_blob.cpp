// The face descriptor blob and its embedded reader.
#include "tarvo/support/blob/face/face_descriptor_blob.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using bytes_reader = face_descriptor_blob::reader;

// Maps face names to casts of the embedded reader. "like" and face_descriptor_reader_like give the
// same face, and destroyable_like goes through blob_reader_like.
constexpr face_entry<bytes_reader> kReaderFaces[] = {
    {"face_descriptor_reader_like", &face_of<bytes_reader, face_descriptor_reader_like>},
    {"like", &face_of<bytes_reader, face_descriptor_reader_like>},
    {"blob_reader_like", &face_of<bytes_reader, blob_reader_like>},
    {"destroyable_like", &face_of<bytes_reader, blob_reader_like>},
};

} // namespace

// mReader stores only a reference to the blob, so its place before mBytes is harmless. The
// descriptor bytes are moved in, not copied.
face_descriptor_blob::face_descriptor_blob(std::uint64_t ts, std::string ref, std::string format, std::vector<std::uint8_t> bytes) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mBytes(std::move(bytes))
{
}

// Always the same embedded reader, with no allocation. The pointer is valid only while the blob
// lives.
blob_reader_like* face_descriptor_blob::createReader()
{
    return &mReader;
}

const void* face_descriptor_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* face_descriptor_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

std::uint32_t face_descriptor_blob::reader::getDescriptorSize() const
{
    // The byte count is narrowed to 32 bits by the cast.
    return static_cast<std::uint32_t>(mBlob.mBytes.size());
}

const std::uint8_t* face_descriptor_blob::reader::getDescriptor() const
{
    // Null for an empty descriptor instead of the data pointer of an empty vector.
    return mBlob.mBytes.empty() ? nullptr : mBlob.mBytes.data();
}

} // namespace Tarvo::Support::Internal
