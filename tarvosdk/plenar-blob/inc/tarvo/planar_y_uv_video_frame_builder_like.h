// Building a planar frame with one interleaved UV plane after the Y plane
// (NV12-like layouts).
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/planar_y_video_frame_builder_like.h"

#include <cstdint>

namespace Tarvo {

class planar_y_uv_video_frame_builder_like : public planar_y_video_frame_builder_like {
public:
    // Chroma size in samples per component; a status code (kS_...).
    virtual int setupChroma(std::uint16_t width, std::uint16_t height) = 0;
    // The UV plane's first row; its row stride (the luma stride) goes to `*stride`.
    virtual std::uint8_t* allocBufferUv(std::uint16_t* stride) = 0;

protected:
    ~planar_y_uv_video_frame_builder_like() = default;
};

} // namespace Tarvo
