// Reading the luma plane of a planar frame (grey, Y,U,V or Y+UV). Values come
// from the frame's image and describe the pixels as laid out. Borrowed from
// the frame; any number of threads may read at once.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/like.h"

#include <cstdint>

namespace Tarvo {

class planar_y_video_frame_reader_like : public like {
public:
    virtual std::uint16_t getWidth() const = 0;
    virtual std::uint16_t getHeight() const = 0;
    virtual std::uint16_t getStrideY() const = 0;
    virtual std::uint32_t getBufferSizeY() const = 0;
    virtual const std::uint8_t* getBufferY() const = 0;

protected:
    ~planar_y_video_frame_reader_like() = default;
};

} // namespace Tarvo
