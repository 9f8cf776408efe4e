// A packed 24-bit BGR frame. Unlike the planar kinds it has no recognition
// library image: the pixels live in the frame's own byte buffer, moved in from
// the builder (never copied) and freed with the frame.
//
// The reader is embedded: createReader() returns the same reader every time,
// and its destroy() does nothing. It is borrowed from the frame and valid
// while the caller holds a reference to the frame.
#pragma once

#include "tarvo/bgr_frame_reader_like.h"
#include "tarvo/support/blob/blob.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

class bgr_video_frame_blob final : public blob {
public:
    bgr_video_frame_blob(std::uint64_t ts, std::string ref, std::string format, std::uint16_t width,
                         std::uint16_t height, std::uint16_t stride, std::vector<std::uint8_t> pixels) noexcept;

    blob_reader_like* createReader() override;

    class reader final : public bgr_frame_reader_like, public blob_reader_like {
    public:
        explicit reader(const bgr_video_frame_blob& frame) noexcept
            : mFrame(frame)
        {
        }
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override;

        std::uint16_t getWidth() const override;
        std::uint16_t getHeight() const override;
        std::uint16_t getStride() const override;
        std::uint32_t getBufferSize() const override;
        const std::uint8_t* getBuffer() const override;

    private:
        const bgr_video_frame_blob& mFrame;
    };

private:
    ~bgr_video_frame_blob() override;

    reader mReader;
    std::uint16_t mWidth;
    std::uint16_t mHeight;
    std::uint16_t mStride;
    std::vector<std::uint8_t> mPixels;
};

} // namespace Tarvo::Support::Internal
