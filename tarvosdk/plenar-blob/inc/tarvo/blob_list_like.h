// Blob lists: a blob whose content is an ordered set of other blobs. Units
// pass frames, plate tracks and recognition results to each other as lists
// and pick the members they need by format prefix.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo {

// Forward enumeration of a list's members. Obtained from the list's reader
// with queryLike("blob_list_reader_like"); used by one thread at a time and
// only while the caller holds a reference to the list.
class blob_list_reader_like : public like {
public:
    // Back before the first item.
    virtual void reset() = 0;
    // Advances; true when an item is now current.
    virtual bool moveNext() = 0;
    // The current item, borrowed from the list (no reference taken), or null.
    virtual blob_like* getCurrent() = 0;

protected:
    ~blob_list_reader_like() = default;
};

class blob_list_builder_like : public like {
public:
    // Appends and retains `blob`; kS_FAILED for a null blob or a full list.
    virtual int pushBlob(blob_like* blob) = 0;

protected:
    ~blob_list_builder_like() = default;
};

class blob_list_factory_like : public like {
public:
    // The new builder's blob_builder_like face; the caller destroys it.
    virtual blob_builder_like* createBlobListBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~blob_list_factory_like() = default;
};

} // namespace Tarvo
