// The blob list and its reader.
#include "tarvo/support/blob/blob_list.h"

#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support {
namespace {

using list_reader = blob_list::reader;

// Maps face names to casts of the reader. "like" gives the same face as blob_list_reader_like, and
// destroyable_like is reached through the blob_reader_like face.
constexpr face_entry<list_reader> kReaderFaces[] = {
    {"blob_list_reader_like", &face_of<list_reader, blob_list_reader_like>},
    {"like", &face_of<list_reader, blob_list_reader_like>},
    {"blob_reader_like", &face_of<list_reader, blob_reader_like>},
    {"destroyable_like", &face_of<list_reader, blob_reader_like>},
};

} // namespace

// The item vector is moved in, so the list takes over the blob_ptr references without copying
// them.
blob_list::blob_list(std::uint64_t ts, std::string ref, std::string format, std::vector<blob_ptr> items) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mItems(std::move(items))
{
}

blob_list::~blob_list() = default;

// Unlike the single-value blobs, a list allocates a fresh reader on every call. Several readers
// can therefore walk the same list with separate positions. The result is null on out-of-memory,
// and otherwise it must be released through destroy().
blob_reader_like* blob_list::createReader()
{
    auto* created = new (std::nothrow) reader(*this);
    return created != nullptr ? static_cast<blob_reader_like*>(created) : nullptr;
}

// The reader keeps only a pointer to its list, so the list must outlive every reader made from it.
blob_list::reader::reader(const blob_list& list) noexcept
    : mList(&list)
{
}

const void* blob_list::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* blob_list::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

void blob_list::reader::reset()
{
    // Puts the position back before the first item, so the next moveNext lands on index 0.
    mPosition.reset();
}

bool blob_list::reader::moveNext()
{
    // The item count is passed on every call, so mPosition does the bounds check against the
    // list's current size.
    return mPosition.moveNext(mList->mItems.size());
}

blob_like* blob_list::reader::getCurrent()
{
    // Null when the position is not on an item, that is before the first moveNext or after
    // moveNext has returned false.
    if (!mPosition.current(mList->mItems.size()))
        return nullptr;
    // Returns a borrowed pointer; the list's blob_ptr still holds the item.
    return mList->mItems[mPosition.index()].get();
}

void blob_list::reader::destroy()
{
    // Only valid for readers made by createReader, because those are the only ones allocated with
    // new.
    delete this;
}

} // namespace Tarvo::Support
