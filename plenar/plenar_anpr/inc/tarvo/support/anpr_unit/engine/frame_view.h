// frame_view: what the ANPR unit and its plate engine need of one video
// frame, read through one reader of the frame (OpenFrame) and handed on.
//
// A view borrows the frame: it is valid while the caller holds its reference
// to the frame. The engine image belongs to the frame and lives as long as
// it; the reader that found it is gone when OpenFrame returns.
#pragma once

#include "rask/rask_image.h"
#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

struct frame_view {
    Tarvo::blob_like* frame = nullptr; // borrowed
    std::uint64_t ts = 0;              // the frame's time stamp, µs
    // The frame has a planar luma plane (planar_y_video_frame_reader_like)
    // of this size; false leaves both sizes 0.
    bool planar = false;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // The frame's image for the recogniser (rask_image_reader_like); null
    // when the frame has none.
    rask_image* image = nullptr;
};

// Reads `frame` (borrowed; may be null, giving an empty view) through one
// reader. Never fails: what the frame lacks stays empty in the view.
frame_view OpenFrame(Tarvo::blob_like* frame);

} // namespace Tarvo::Support::AnprUnit
