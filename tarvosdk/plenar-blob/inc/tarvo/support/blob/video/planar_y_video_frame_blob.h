// An 8-bit grey frame: one Y plane in a recognition library image.
//
// The frame holds one reference to the image for its whole life and releases
// it in its destructor; the pixels are never copied. Its reader is embedded:
// createReader() returns the same reader every time, and the reader's
// destroy() does nothing. The reader (and the image it hands out) is borrowed
// from the frame and valid while the caller holds a reference to the frame.
#pragma once

#include "tarvo/buffer_reader_like.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/rask_image_reader_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/video/rask_image_ptr.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

class planar_y_video_frame_blob final : public blob {
public:
    // Takes its own reference to `image` (RaskImageRetain).
    planar_y_video_frame_blob(std::uint64_t ts, std::string ref, std::string format, rask_image* image) noexcept;

    blob_reader_like* createReader() override;

    class reader final : public rask_image_reader_like,
                         public planar_y_video_frame_reader_like,
                         public buffer_reader_like,
                         public blob_reader_like {
    public:
        explicit reader(const planar_y_video_frame_blob& frame) noexcept
            : mFrame(frame)
        {
        }
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override;

        rask_image* getRaskImage() const override;

        std::uint16_t getWidth() const override;
        std::uint16_t getHeight() const override;
        std::uint16_t getStrideY() const override;
        std::uint32_t getBufferSizeY() const override;
        const std::uint8_t* getBufferY() const override;

        std::uint32_t getBufferSize() const override;
        const std::uint8_t* getBuffer() const override;

    private:
        const planar_y_video_frame_blob& mFrame;
    };

private:
    ~planar_y_video_frame_blob() override;

    reader mReader;
    rask_image_ptr mImage;
};

} // namespace Tarvo::Support::Internal
