// Reading the interleaved UV plane of a Y+UV frame.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/planar_y_video_frame_reader_like.h"

#include <cstdint>

namespace Tarvo {

class planar_y_uv_video_frame_reader_like : public planar_y_video_frame_reader_like {
public:
    virtual std::uint16_t getStrideUv() const = 0;
    virtual std::uint32_t getBufferSizeUv() const = 0;
    virtual const std::uint8_t* getBufferUv() const = 0;

protected:
    ~planar_y_uv_video_frame_reader_like() = default;
};

} // namespace Tarvo
