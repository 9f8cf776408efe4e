// Filling a blob through one contiguous buffer. Builders whose buffer size
// follows from their own geometry (the planar frames) refuse setupBuffer and
// hand out the buffer they laid out.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/like.h"

#include <cstdint>

namespace Tarvo {

class buffer_builder_like : public like {
public:
    // Sizes the buffer to `size` bytes; a status code (kS_...).
    virtual int setupBuffer(std::uint32_t size) = 0;
    // The start of the whole buffer, its size in bytes written to `*size`
    // when `size` is non-null; null when there is no buffer.
    virtual std::uint8_t* allocBuffer(std::uint32_t* size) = 0;

protected:
    ~buffer_builder_like() = default;
};

} // namespace Tarvo
