// The blob base: identity, fixed fields and the shared reference count.
#include "tarvo/support/blob/blob.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support {
namespace {

std::atomic<long> gLiveBlobs{0};

constexpr face_entry<blob> kBlobFaces[] = {
    {"blob_like", &face_of<blob, blob_like>},
    {"shareable_like", &face_of<blob, blob_like>},
    {"like", &face_of<blob, blob_like>},
};

} // namespace

blob::blob(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
    , mRefCount(1)
{
    gLiveBlobs.fetch_add(1, std::memory_order_relaxed);
}

blob::~blob()
{
    gLiveBlobs.fetch_sub(1, std::memory_order_relaxed);
}

const void* blob::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kBlobFaces);
}

void* blob::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kBlobFaces);
}

// A new reference is always made from one the caller already holds, so the
// blob cannot die meanwhile and nothing needs ordering: relaxed is enough.
void blob::retain()
{
    mRefCount.fetch_add(1, std::memory_order_relaxed);
}

// Every holder's reads and writes of the blob must happen before the delete.
// Each decrement is a release; the decrement that reaches zero is followed by
// an acquire load of the count, which reads the last decrement of the
// release sequence and so synchronizes with every earlier releasing thread
// before the destructor runs. (An acquire load rather than a fence: thread
// sanitizers understand it, and it costs the same on x86.)
void blob::release()
{
    if (mRefCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    (void)mRefCount.load(std::memory_order_acquire);
    delete this;
}

std::uint64_t blob::getTs() const
{
    return mTs;
}

const char* blob::getFormat() const
{
    return mFormat.c_str();
}

const char* blob::getRef() const
{
    return mRef.c_str();
}

blob_reader_like* blob::createReader()
{
    return nullptr;
}

namespace Internal {

long BlobLiveCount() noexcept
{
    return gLiveBlobs.load(std::memory_order_relaxed);
}

} // namespace Internal
} // namespace Tarvo::Support
