// Building a packed 24-bit BGR frame: three bytes per pixel, rows without
// padding. The pixels live in the frame's own buffer (no recognition library
// image).
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/like.h"

#include <cstdint>

namespace Tarvo {

class bgr_frame_builder_like : public like {
public:
    // Size in pixels; sizes a zero-filled buffer. A status code (kS_...).
    virtual int setup(std::uint16_t width, std::uint16_t height) = 0;
    // The buffer's first row, its stride in bytes to `*stride`; null and 0
    // when nothing is set up.
    virtual std::uint8_t* allocBuffer(std::uint16_t* stride) = 0;

protected:
    ~bgr_frame_builder_like() = default;
};

} // namespace Tarvo
