// Reading a packed 24-bit BGR frame. Borrowed from the frame; any number of
// threads may read at once.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/like.h"

#include <cstdint>

namespace Tarvo {

class bgr_frame_reader_like : public like {
public:
    virtual std::uint16_t getWidth() const = 0;
    virtual std::uint16_t getHeight() const = 0;
    virtual std::uint16_t getStride() const = 0;
    virtual std::uint32_t getBufferSize() const = 0;
    virtual const std::uint8_t* getBuffer() const = 0;

protected:
    ~bgr_frame_reader_like() = default;
};

} // namespace Tarvo
