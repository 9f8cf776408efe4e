// The face scene blob and its embedded reader.
#include "tarvo/support/blob/face/face_scene_blob.h"

#include "tarvo/support/blob/face/face_scene_item_enumerator.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

using scene_reader = face_scene_blob::reader;

// Maps face names to casts of the scene reader. "like" and face_scene_reader_like give the same
// face, and destroyable_like goes through blob_reader_like.
constexpr face_entry<scene_reader> kReaderFaces[] = {
    {"face_scene_reader_like", &face_of<scene_reader, face_scene_reader_like>},
    {"like", &face_of<scene_reader, face_scene_reader_like>},
    {"blob_reader_like", &face_of<scene_reader, blob_reader_like>},
    {"destroyable_like", &face_of<scene_reader, blob_reader_like>},
};

} // namespace

// The scene items are moved in. mReader keeps only a reference to this blob.
face_scene_blob::face_scene_blob(std::uint64_t ts, std::string ref, std::string format,
                                 std::vector<face_scene_item> items) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mItems(std::move(items))
{
}

blob_reader_like* face_scene_blob::createReader()
{
    // Returns the embedded reader on every call instead of allocating one, so it lives exactly as
    // long as the blob.
    return &mReader;
}

const void* face_scene_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* face_scene_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

face_scene_item_enumerator_like* face_scene_blob::reader::getItems()
{
    // Each call allocates a fresh enumerator over the scene's items, so separate walks do not
    // share a position. The result is null when allocation fails.
    return new (std::nothrow) face_scene_item_enumerator(mBlob.mItems);
}

} // namespace Tarvo::Support::Internal
