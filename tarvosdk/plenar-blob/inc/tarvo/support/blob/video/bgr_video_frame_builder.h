// Builder of packed 24-bit BGR frames (bgr_video_frame_blob).
//
// Made by the blob factory's createBgrFrameBuilder and owned by its caller,
// who ends it with destroy() whether or not build() succeeded. setup() sizes a
// zero-filled buffer of its own (no recognition library image); build() moves
// that buffer into the frame and leaves the builder empty, ready for a new
// setup(). Used by one thread at a time.
#pragma once

#include "tarvo/bgr_frame_builder_like.h"
#include "tarvo/blob_like.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

// Widest BGR frame whose stride (3 bytes a pixel) fits 16 bits.
inline constexpr std::uint16_t kMAX_BGR_WIDTH = 21845;

class bgr_video_frame_builder final : public blob_builder_like, public bgr_frame_builder_like {
public:
    bgr_video_frame_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;
    bgr_video_frame_builder(const bgr_video_frame_builder&) = delete;
    bgr_video_frame_builder& operator=(const bgr_video_frame_builder&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void destroy() override;
    // Never refuses: before setup() it gives an empty 0 x 0 frame.
    blob_like* build() override;

    int setup(std::uint16_t width, std::uint16_t height) override;
    std::uint8_t* allocBuffer(std::uint16_t* stride) override;

private:
    ~bgr_video_frame_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::uint16_t mWidth = 0;
    std::uint16_t mHeight = 0;
    std::uint16_t mStride = 0;
    std::vector<std::uint8_t> mPixels;
};

} // namespace Tarvo::Support::Internal
