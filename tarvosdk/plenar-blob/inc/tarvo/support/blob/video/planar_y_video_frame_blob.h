// An 8-bit grey frame: one Y plane in a recognition library image.
//
// The frame and its embedded reader (planar_y_video_frame_reader) are laid
// out in planar_frame_blob and planar_frame_reader: the reader holds the
// frame's one image reference for the frame's whole life, and the pixels are
// never copied.
#pragma once

#include "tarvo/support/blob/video/planar_frame_blob.h"
#include "tarvo/support/blob/video/planar_y_video_frame_reader.h"

namespace Tarvo::Support::Internal {

class planar_y_video_frame_blob final : public planar_frame_blob<planar_y_video_frame_reader> {
public:
    using planar_frame_blob::planar_frame_blob;

private:
    ~planar_y_video_frame_blob() override = default;
};

} // namespace Tarvo::Support::Internal
