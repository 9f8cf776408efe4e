// The base of the planar frames (grey, Y+UV, Y,U,V): a blob whose embedded
// `Reader` (a planar_frame_reader) holds the frame's recognition library
// image for the frame's whole life. The pixels are never copied.
// createReader() returns that same reader every time; it is borrowed from the
// frame and valid while the caller holds a reference to the frame.
#pragma once

#include "tarvo/support/blob/blob.h"

#include "rask/rask_image.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Tarvo::Support::Internal {

template <class Reader>
class planar_frame_blob : public blob {
public:
    // The reader takes its own reference to `image` (RaskImageRetain). The
    // chroma size is what the frame's chroma planes hold per component (0 x 0
    // for grey).
    planar_frame_blob(std::uint64_t ts, std::string ref, std::string format, rask_image* image,
                      std::uint16_t chromaWidth, std::uint16_t chromaHeight) noexcept
        : blob(ts, std::move(ref), std::move(format))
        , mReader(image, chromaWidth, chromaHeight)
    {
    }

    blob_reader_like* createReader() override { return &mReader; }

protected:
    ~planar_frame_blob() override = default;

private:
    Reader mReader;
};

} // namespace Tarvo::Support::Internal
