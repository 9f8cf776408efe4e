// Builder of 8-bit grey frames (planar_y_video_frame_blob).
//
// Made by the blob factory's createPlanarVideoFrameBuilder and owned by its
// caller, who ends it with destroy() whether or not build() succeeded. Set
// the luma size, request the buffer (allocBufferY or allocBuffer: the same Y
// plane), write the pixels, build. Used by one thread at a time.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/buffer_builder_like.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/support/blob/video/planar_frame_builder_core.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

class planar_y_video_frame_builder final : public blob_builder_like,
                                           public buffer_builder_like,
                                           public planar_y_video_frame_builder_like {
public:
    planar_y_video_frame_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;
    planar_y_video_frame_builder(const planar_y_video_frame_builder&) = delete;
    planar_y_video_frame_builder& operator=(const planar_y_video_frame_builder&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // Releases the image if no frame took it, then deletes the builder.
    void destroy() override;
    blob_like* build() override;

    // Always kS_UNSUPPORTED: the size follows from the luma size.
    int setupBuffer(std::uint32_t size) override;
    // The Y plane; its size (stride x height) to `*size`.
    std::uint8_t* allocBuffer(std::uint32_t* size) override;

    int setupLuma(std::uint16_t width, std::uint16_t height) override;
    std::uint8_t* allocBufferY(std::uint16_t* stride) override;

private:
    ~planar_y_video_frame_builder() = default;

    planar_frame_builder_core mCore;
};

} // namespace Tarvo::Support::Internal
