// Where a media source's pixels come from.
//
// The source lays each frame out with the unit's frame factory and hands the
// generator the planes the builder gave it: the generator writes the pixels
// straight into the frame's own buffers (for planar kinds, the recognition
// engine's image), so no frame is ever copied. A generator is shared by every
// source of a media server and called on each source's own thread, possibly
// at the same time: it must be safe to call concurrently.
#pragma once

#include "plenar_host/frame_kind.h"

#include <cstdint>

namespace plenar_host {

// One plane: `rows` rows of `bytes` bytes to fill, `stride` bytes apart
// (bytes <= stride).
struct frame_plane {
    std::uint8_t* data;
    std::uint16_t stride;
    std::uint16_t bytes;
    std::uint16_t rows;
};

struct frame_image {
    frame_kind kind;
    std::uint16_t width;  // in pixels
    std::uint16_t height; // in pixels
    std::uint64_t index;  // 0 for a source's first frame
    std::uint64_t ts;     // the frame's time stamp, microseconds
    // grey: Y; i420: Y, U, V; nv12: Y, UV; bgr: the packed pixels.
    frame_plane planes[3];
    int plane_count;
};

class frame_generator {
public:
    virtual ~frame_generator() = default;
    // Writes every plane of `image`. Must not throw.
    virtual void fill(const frame_image& image) noexcept = 0;
};

} // namespace plenar_host
