// The reader of a grey frame (planar_y_video_frame_blob): the Y plane, which
// is the whole buffer. Embedded in its frame; see planar_frame_reader.
#pragma once

#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/support/blob/video/planar_frame_reader.h"

namespace Tarvo::Support::Internal {

class planar_y_video_frame_reader final
    : public planar_frame_reader<planar_y_video_frame_reader, planar_y_video_frame_reader_like, chroma_layout::kNone> {
public:
    using planar_frame_reader::planar_frame_reader;

private:
    friend planar_frame_reader;

    static const void* findFace(const planar_y_video_frame_reader* self, const char* name) noexcept;
};

} // namespace Tarvo::Support::Internal
