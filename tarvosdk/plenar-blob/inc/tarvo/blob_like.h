// Blobs: immutable, reference-counted data that moves between units and
// between the host and the units.
//
// A blob carries a time stamp, a reference text and a format text, and hands
// out a reader through which its content is inspected. Blobs are made by
// builders; `build()` gives the caller one reference, which it gives up with
// `release()`. Whoever keeps a blob beyond the call that handed it over
// retains it. Readers and texts obtained from a blob are borrowed from it and
// die with its last reference.
//
// The order of the pure virtual operations below is the slot order an
// independent host calls; never reorder, insert or remove.
#pragma once

#include "tarvo/like.h"

#include <cstdint>

namespace Tarvo {

// The untyped face of every reader. Typed reader interfaces are reached from
// it with queryLike; `destroy()` ends the caller's use (a reader embedded in
// its blob ignores it, a list reader deletes itself).
class blob_reader_like : public destroyable_like {
protected:
    ~blob_reader_like() = default;
};

class blob_like : public shareable_like {
public:
    // Microseconds in this system, as set by whoever built the blob.
    virtual std::uint64_t getTs() const = 0;
    // The kind tag readers select by ("LIST", "FRAME/I420", "ANPR/TRACK", ...).
    // Points into the blob; valid while the blob lives.
    virtual const char* getFormat() const = 0;
    // Free text chosen by the creator; valid while the blob lives.
    virtual const char* getRef() const = 0;
    // Null when the blob has nothing to read.
    virtual blob_reader_like* createReader() = 0;

protected:
    ~blob_like() = default;
};

// A builder belongs to its creator, who ends it with `destroy()` whether or
// not `build()` succeeded. The kind-specific setup interface is reached with
// queryLike.
class blob_builder_like : public destroyable_like {
public:
    // One reference to a new blob for the caller, or null.
    virtual blob_like* build() = 0;

protected:
    ~blob_builder_like() = default;
};

} // namespace Tarvo
