// Builder of frames with separate Y, U and V planes
// (planar_y_u_v_video_frame_blob, "FRAME/I420").
//
// Made by the blob factory's createPlanarVideoFrameBuilder3 and owned by its
// caller, who ends it with destroy() whether or not build() succeeded. Set
// the luma and chroma sizes, request the buffers, write the pixels, build.
// allocBuffer gives all three planes. Used by one thread at a time.
#pragma once

#include "tarvo/planar_y_u_v_video_frame_builder_like.h"
#include "tarvo/support/blob/video/planar_frame_builder.h"
#include "tarvo/support/blob/video/planar_y_u_v_video_frame_blob.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

class planar_y_u_v_video_frame_builder final
    : public planar_frame_builder<planar_y_u_v_video_frame_builder, planar_y_u_v_video_frame_builder_like> {
public:
    using planar_frame_builder::planar_frame_builder;

    int setupChroma(std::uint16_t width, std::uint16_t height) override;
    std::uint8_t* allocBufferU(std::uint16_t* stride) override;
    std::uint8_t* allocBufferV(std::uint16_t* stride) override;

private:
    friend planar_frame_builder;
    using frame = planar_y_u_v_video_frame_blob;
    static constexpr const planar_frame_kind& kKind = kY_U_V_FRAME_KIND;

    ~planar_y_u_v_video_frame_builder() = default;

    static const void* findFace(const planar_y_u_v_video_frame_builder* self, const char* name) noexcept;
};

} // namespace Tarvo::Support::Internal
