// The reader of a Y, U, V frame (planar_y_u_v_video_frame_blob): the Y plane,
// then the U and the V plane with the chroma stride. Embedded in its frame;
// see planar_frame_reader.
#pragma once

#include "tarvo/planar_y_u_v_video_frame_reader_like.h"
#include "tarvo/support/blob/video/planar_frame_reader.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

class planar_y_u_v_video_frame_reader final
    : public planar_frame_reader<planar_y_u_v_video_frame_reader, planar_y_u_v_video_frame_reader_like,
                                 chroma_layout::kSeparate> {
public:
    using planar_frame_reader::planar_frame_reader;

    std::uint16_t getStrideU() const override;
    std::uint32_t getBufferSizeU() const override;
    const std::uint8_t* getBufferU() const override;
    std::uint16_t getStrideV() const override;
    std::uint32_t getBufferSizeV() const override;
    const std::uint8_t* getBufferV() const override;

private:
    friend planar_frame_reader;

    static const void* findFace(const planar_y_u_v_video_frame_reader* self, const char* name) noexcept;
};

} // namespace Tarvo::Support::Internal
