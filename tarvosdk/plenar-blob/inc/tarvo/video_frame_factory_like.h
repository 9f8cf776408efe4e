// The video frame face of the blob factory. A unit hands it to the host's
// media source, which builds every frame with it and writes the pixels
// straight into the frame's buffers.
//
// Each operation takes the frame's time stamp (microseconds), its reference
// text and its format text, and returns the new builder's blob_builder_like
// face or null when it refuses. The caller reaches the frame builder interface
// with queryLike and ends the builder with destroy(). Both texts must be given.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo {

class video_frame_factory_like : public like {
public:
    // 8-bit grey frame (planar_y_video_frame_builder_like); any format text,
    // which consumers expect to begin with "FRAME".
    virtual blob_builder_like* createPlanarVideoFrameBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;
    // Y plane and one interleaved UV plane (planar_y_uv_video_frame_builder_like);
    // any format text beginning with "FRAME" by convention.
    virtual blob_builder_like* createPlanarVideoFrameBuilder2(std::uint64_t ts, const char* ref, const char* format) = 0;
    // Separate Y, U and V planes (planar_y_u_v_video_frame_builder_like); the
    // format must be "FRAME/I420".
    virtual blob_builder_like* createPlanarVideoFrameBuilder3(std::uint64_t ts, const char* ref, const char* format) = 0;
    // Packed 24-bit BGR (bgr_frame_builder_like); the format must be "FRAME/BGR".
    virtual blob_builder_like* createBgrFrameBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~video_frame_factory_like() = default;
};

} // namespace Tarvo
