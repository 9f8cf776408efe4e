// Opening a frame once for the unit and its engine.
#include "tarvo/support/anpr_unit/engine/frame_view.h"

#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/rask_image_reader_like.h"
#include "tarvo/support/blob/destroyable_ptr.h"

namespace Tarvo::Support::AnprUnit {

// Fills a frame_view step by step and returns it whatever fails: a null frame gives the default
// view, and a frame without a reader keeps only its pointer and time stamp.
frame_view OpenFrame(Tarvo::blob_like* frame)
{
    frame_view view;
    if (frame == nullptr)
        return view;
    view.frame = frame;
    view.ts = frame->getTs();
    const destroyable_ptr<Tarvo::blob_reader_like> reader(frame->createReader());
    if (!reader)
        return view;
    // Each interface is asked for on its own, so a frame may give dimensions, an image, both or
    // neither; engine::process rejects a view without an image.
    if (const auto* planar = static_cast<const Tarvo::planar_y_video_frame_reader_like*>(
            reader->queryLike("planar_y_video_frame_reader_like"))) {
        view.planar = true;
        view.width = planar->getWidth();
        view.height = planar->getHeight();
    }
    if (const auto* images =
            static_cast<const Tarvo::rask_image_reader_like*>(reader->queryLike("rask_image_reader_like")))
        view.image = images->getRaskImage();
    return view;
}

} // namespace Tarvo::Support::AnprUnit
