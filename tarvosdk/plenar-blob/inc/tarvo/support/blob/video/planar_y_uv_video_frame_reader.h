// The reader of a Y + interleaved UV frame (planar_y_uv_video_frame_blob):
// the Y plane, then the UV plane with the luma stride (one row holds the U,V
// pairs of one chroma row). Embedded in its frame; see planar_frame_reader.
#pragma once

#include "tarvo/planar_y_uv_video_frame_reader_like.h"
#include "tarvo/support/blob/video/planar_frame_reader.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

class planar_y_uv_video_frame_reader final
    : public planar_frame_reader<planar_y_uv_video_frame_reader, planar_y_uv_video_frame_reader_like,
                                 chroma_layout::kInterleaved> {
public:
    using planar_frame_reader::planar_frame_reader;

    std::uint16_t getStrideUv() const override;
    std::uint32_t getBufferSizeUv() const override;
    const std::uint8_t* getBufferUv() const override;

private:
    friend planar_frame_reader;

    static const void* findFace(const planar_y_uv_video_frame_reader* self, const char* name) noexcept;
};

} // namespace Tarvo::Support::Internal
