// Reading the separate U and V planes of a Y,U,V frame.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/planar_y_video_frame_reader_like.h"

#include <cstdint>

namespace Tarvo {

class planar_y_u_v_video_frame_reader_like : public planar_y_video_frame_reader_like {
public:
    virtual std::uint16_t getStrideU() const = 0;
    virtual std::uint32_t getBufferSizeU() const = 0;
    virtual const std::uint8_t* getBufferU() const = 0;
    virtual std::uint16_t getStrideV() const = 0;
    virtual std::uint32_t getBufferSizeV() const = 0;
    virtual const std::uint8_t* getBufferV() const = 0;

protected:
    ~planar_y_u_v_video_frame_reader_like() = default;
};

} // namespace Tarvo
