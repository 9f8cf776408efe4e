// The state and steps every planar frame builder shares (grey, Y+UV, Y,U,V).
//
// A builder is configuring until its first buffer request, which lays the
// frame out in a new recognition library image (the builder holds one
// reference); it is filling from then on, and the sizes are fixed. build()
// hands the image to a new frame blob, moves the texts with it and returns to
// configuring with the sizes kept. Each builder owns one core (through
// planar_frame_builder) and forwards its operations to it. Used by one thread
// at a time; no operation throws.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/support/blob/video/planar_frame_geometry.h"
#include "tarvo/support/blob/video/rask_image_ptr.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>

namespace Tarvo::Support::Internal {

// What tells the kinds apart for the shared steps.
struct planar_frame_kind {
    chroma_layout chroma;
    // Level of the luma-w / luma-h lines of a refused buffer request.
    int lumaRequestLevel;

    bool hasChroma() const noexcept { return chroma != chroma_layout::kNone; }
};

inline constexpr planar_frame_kind kGREY_FRAME_KIND{chroma_layout::kNone, 2};
inline constexpr planar_frame_kind kY_UV_FRAME_KIND{chroma_layout::kInterleaved, 2};
inline constexpr planar_frame_kind kY_U_V_FRAME_KIND{chroma_layout::kSeparate, 1};

class planar_frame_builder_core {
public:
    planar_frame_builder_core(const planar_frame_kind& kind, std::uint64_t ts, std::string ref, std::string format) noexcept;

    // Status codes; refusals logged under the operation's own name.
    int setupLuma(std::uint16_t width, std::uint16_t height) noexcept;
    int setupChroma(std::uint16_t width, std::uint16_t height) noexcept;
    int setupBuffer(std::uint32_t size) noexcept;

    // Buffer requests; each creates the frame's image on first use. Null,
    // logged under the request's name, while the sizes are incomplete or the
    // library refuses.
    //
    // The whole buffer (allocBuffer); the size of all planes together to
    // `*size`.
    std::uint8_t* buffer(std::uint32_t* size) noexcept;
    // One plane (plane 0 luma, then the chroma planes in buffer order), its
    // row stride to `*stride`; `request` is the operation's name. Null too
    // for an image without pixels.
    std::uint8_t* plane(const char* request, unsigned plane, std::uint16_t* stride) noexcept;

    // Moves the texts and the image into a new `Frame` (constructed as
    // Frame(ts, ref, format, image, chroma width, chroma height), which takes
    // its own image reference) and drops the builder's reference. Null,
    // logged, when no buffer was requested since the last build.
    template <class Frame>
    blob_like* build() noexcept
    {
        if (!mImage) {
            logNoBuffer();
            return nullptr;
        }
        // Arguments are evaluated only once the allocation succeeded, so a
        // refusal leaves the texts in place.
        blob_like* frame = new (std::nothrow)
            Frame(mTs, std::move(mRef), std::move(mFormat), mImage.get(), mChromaWidth, mChromaHeight);
        if (frame == nullptr) {
            logNoMemory();
            return nullptr;
        }
        mRef.clear();
        mFormat.clear();
        mImage.reset();
        return frame;
    }

private:
    // The frame's image, created by the first request; null, logged under
    // `request`'s name, while the sizes are incomplete or the library refuses.
    rask_image* image(const char* request) noexcept;
    // The planes as configured, in `image`.
    planar_planes planes(rask_image* image) const noexcept;

    static void logNoBuffer() noexcept;
    static void logNoMemory() noexcept;

    const planar_frame_kind& mKind;
    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::uint16_t mLumaWidth = 0;
    std::uint16_t mLumaHeight = 0;
    std::uint16_t mChromaWidth = 0;
    std::uint16_t mChromaHeight = 0;
    rask_image_ptr mImage;
};

} // namespace Tarvo::Support::Internal
