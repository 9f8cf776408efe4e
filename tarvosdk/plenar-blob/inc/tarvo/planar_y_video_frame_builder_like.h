// Building an 8-bit planar frame: the luma (Y) plane, and the base of the
// builders that add chroma planes.
//
// Configure the size first; the first buffer request lays out the frame in
// one image of the recognition library and hands out pointers into it, and
// the sizes are fixed from then until build(). The caller writes the pixels
// through those pointers before build(). Used by one thread at a time.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/like.h"

#include <cstdint>

namespace Tarvo {

class planar_y_video_frame_builder_like : public like {
public:
    // Luma size in pixels; a status code (kS_...).
    virtual int setupLuma(std::uint16_t width, std::uint16_t height) = 0;
    // The Y plane's first row; its row stride in bytes goes to `*stride`.
    // Null when the frame cannot be laid out.
    virtual std::uint8_t* allocBufferY(std::uint16_t* stride) = 0;

protected:
    ~planar_y_video_frame_builder_like() = default;
};

} // namespace Tarvo
