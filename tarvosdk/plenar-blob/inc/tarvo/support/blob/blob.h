// The base of every blob kind.
//
// A blob is created complete by its builder and never changes afterwards, so
// any number of threads may read it at once. It lives until its reference
// count drops to zero; the thread whose release() gets there deletes it
// through the virtual destructor, which runs the code of the deliverable that
// built the blob (so a blob may safely cross into another plug-in).
//
// Kinds derive from this class and override only createReader() and the
// destructor. They keep their reader inside the blob, so reading allocates
// nothing; only a list allocates a reader per call. No kind answers more
// names than the base: typed access always goes through the reader.
//
// Virtual slot order (an independent host calls by slot): queryConstLike,
// queryLike, retain, release, getTs, getFormat, getRef, createReader, then the
// destructor (complete and deleting).
#pragma once

#include "tarvo/blob_like.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Tarvo::Support {

class blob : public blob_like {
public:
    // The count starts at 1: that reference goes to whoever called build().
    blob(std::uint64_t ts, std::string ref, std::string format) noexcept;
    blob(const blob&) = delete;
    blob& operator=(const blob&) = delete;

    // "blob_like", "shareable_like" and "like" -> the blob itself.
    const void* queryConstLike(const char* name) const final;
    void* queryLike(const char* name) final;

    void retain() final;
    void release() final;

    std::uint64_t getTs() const final;
    const char* getFormat() const final;
    const char* getRef() const final;

    // Null here; every concrete kind overrides it.
    blob_reader_like* createReader() override;

protected:
    // Only release() deletes a blob.
    virtual ~blob();

private:
    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    // At most 65535 simultaneous references to one blob.
    std::atomic<std::uint16_t> mRefCount;
};

namespace Internal {

// Blobs of this copy of the library alive right now (built and not yet
// deleted). Tests check it returns to where it started, which shows that
// every reference taken was given back. Counted with relaxed atomics: it
// orders nothing, and a reader that needs an exact value has joined the
// threads that touched blobs.
long BlobLiveCount() noexcept;

} // namespace Internal
} // namespace Tarvo::Support
