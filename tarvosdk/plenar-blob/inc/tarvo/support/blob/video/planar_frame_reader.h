// The base of the planar frame readers (grey, Y+UV, Y,U,V): the image, luma
// and whole-buffer operations they all answer, read from the frame's image.
//
// A reader is embedded in its frame (planar_frame_blob) and holds the frame's
// one reference to the recognition library image: it takes the reference
// when the frame is built and releases it when the frame is deleted. Pixels
// are never copied; every plane is read in place, and every value except the
// chroma size comes from the image. createReader() returns the same reader
// every time, and its destroy() does nothing. Borrowed from the frame and
// valid while the caller holds a reference to it; any number of threads may
// read at once.
//
// `Derived` is the final reader: it answers its names through `findFace` (its
// own name table) and adds the chroma operations of its `Face`, read from
// planes(). The slot order is the interfaces' own.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/buffer_reader_like.h"
#include "tarvo/rask_image_reader_like.h"
#include "tarvo/support/blob/video/planar_frame_geometry.h"
#include "tarvo/support/blob/video/rask_image_ptr.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

template <class Derived, class Face, chroma_layout kChroma>
class planar_frame_reader : public rask_image_reader_like,
                            public Face,
                            public buffer_reader_like,
                            public blob_reader_like {
public:
    // Takes its own reference to `image` (RaskImageRetain).
    planar_frame_reader(rask_image* image, std::uint16_t chromaWidth, std::uint16_t chromaHeight) noexcept
        : mImage(rask_image_ptr::retain(image))
        , mChromaWidth(chromaWidth)
        , mChromaHeight(chromaHeight)
    {
    }
    planar_frame_reader(const planar_frame_reader&) = delete;
    planar_frame_reader& operator=(const planar_frame_reader&) = delete;

    const void* queryConstLike(const char* name) const override
    {
        return Derived::findFace(static_cast<const Derived*>(this), name);
    }
    void* queryLike(const char* name) override { return const_cast<void*>(queryConstLike(name)); }

    // Embedded in the frame: nothing to end.
    void destroy() override {}

    rask_image* getRaskImage() const override { return mImage.get(); }

    std::uint16_t getWidth() const override { return planes().luma.width; }
    std::uint16_t getHeight() const override { return planes().luma.height; }
    std::uint16_t getStrideY() const override { return planes().stride(0); }
    std::uint32_t getBufferSizeY() const override { return planes().size(0); }
    const std::uint8_t* getBufferY() const override { return planes().data(0); }

    // Every plane together, from the luma plane on.
    std::uint32_t getBufferSize() const override { return planes().size(); }
    const std::uint8_t* getBuffer() const override { return planes().data(0); }

protected:
    ~planar_frame_reader() = default;

    planar_planes planes() const noexcept
    {
        return PlanesOf(kChroma, LumaPlaneOf(mImage.get()), mChromaWidth, mChromaHeight);
    }

private:
    rask_image_ptr mImage;
    std::uint16_t mChromaWidth;
    std::uint16_t mChromaHeight;
};

} // namespace Tarvo::Support::Internal
