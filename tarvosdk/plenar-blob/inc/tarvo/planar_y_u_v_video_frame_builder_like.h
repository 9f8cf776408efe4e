// Building a planar frame with separate U and V planes after the Y plane
// ("FRAME/I420" for 4:2:0 subsampling).
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/planar_y_video_frame_builder_like.h"

#include <cstdint>

namespace Tarvo {

class planar_y_u_v_video_frame_builder_like : public planar_y_video_frame_builder_like {
public:
    // Size of each chroma plane in samples; a status code (kS_...).
    virtual int setupChroma(std::uint16_t width, std::uint16_t height) = 0;
    // The U and V planes' first rows; their row stride goes to `*stride`.
    virtual std::uint8_t* allocBufferU(std::uint16_t* stride) = 0;
    virtual std::uint8_t* allocBufferV(std::uint16_t* stride) = 0;

protected:
    ~planar_y_u_v_video_frame_builder_like() = default;
};

} // namespace Tarvo
