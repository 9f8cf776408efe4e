// Builder of 8-bit grey frames (planar_y_video_frame_blob).
//
// Made by the blob factory's createPlanarVideoFrameBuilder and owned by its
// caller, who ends it with destroy() whether or not build() succeeded. Set
// the luma size, request the buffer (allocBufferY or allocBuffer: the same Y
// plane), write the pixels, build. Used by one thread at a time.
#pragma once

#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/support/blob/video/planar_frame_builder.h"
#include "tarvo/support/blob/video/planar_y_video_frame_blob.h"

namespace Tarvo::Support::Internal {

class planar_y_video_frame_builder final
    : public planar_frame_builder<planar_y_video_frame_builder, planar_y_video_frame_builder_like> {
public:
    using planar_frame_builder::planar_frame_builder;

private:
    friend planar_frame_builder;
    using frame = planar_y_video_frame_blob;
    static constexpr const planar_frame_kind& kKind = kGREY_FRAME_KIND;

    ~planar_y_video_frame_builder() = default;

    static const void* findFace(const planar_y_video_frame_builder* self, const char* name) noexcept;
};

} // namespace Tarvo::Support::Internal
