// The face descriptor: an opaque byte vector describing one face, filled in
// place through the builder.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot). Its factory operation is on face_track_factory_like.
#pragma once

#include "tarvo/like.h"

#include <cstdint>

namespace Tarvo {

class face_descriptor_builder_like : public like {
public:
    // Resizes the descriptor to exactly `size` bytes: new bytes are zero, a
    // smaller size cuts the end off, kept bytes are preserved.
    virtual int setupDescriptor(std::uint32_t size) = 0;
    // The start of the descriptor bytes (null while empty); the current
    // length goes to `*size` when `size` is non-null. Valid until the next
    // setupDescriptor() or build().
    virtual std::uint8_t* allocDescriptor(std::uint32_t* size) = 0;

protected:
    ~face_descriptor_builder_like() = default;
};

class face_descriptor_reader_like : public like {
public:
    virtual std::uint32_t getDescriptorSize() const = 0;
    // Null when empty; valid while the blob lives.
    virtual const std::uint8_t* getDescriptor() const = 0;

protected:
    ~face_descriptor_reader_like() = default;
};

} // namespace Tarvo
