// Building one frame with a unit's frame factory: choose the builder for the
// kind, set the geometry, ask the builder for its buffers, let the generator
// write the pixels into them, build. The pixels are written once, in place.
#pragma once

#include "plenar_host/frame_generator.h"
#include "plenar_host/frame_kind.h"
#include "tarvo/blob_like.h"
#include "tarvo/video_frame_factory_like.h"

#include <cstdint>

namespace plenar_host {

struct frame_spec {
    frame_kind kind;
    std::uint16_t width;
    std::uint16_t height;
    std::uint64_t index;
    std::uint64_t ts;
    const char* ref;
};

// One reference to the new frame, or null when the factory or the builder
// refused a step (logged at level 2 with the step, whose name goes to
// `*refused` when given: "frame factory", "setupLuma", "allocBuffer",
// "build", ...). Never throws.
Tarvo::blob_like* WriteFrame(Tarvo::video_frame_factory_like& factory, const frame_spec& spec,
                             frame_generator& generator, const char** refused = nullptr) noexcept;

} // namespace plenar_host
