// Reading a blob's content as one contiguous buffer. Obtained from a blob's
// reader with queryLike; borrowed from the blob.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/like.h"

#include <cstdint>

namespace Tarvo {

class buffer_reader_like : public like {
public:
    virtual std::uint32_t getBufferSize() const = 0;
    // Read-only; valid while the blob lives.
    virtual const std::uint8_t* getBuffer() const = 0;

protected:
    ~buffer_reader_like() = default;
};

} // namespace Tarvo
