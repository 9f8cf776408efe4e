// The recognition library's image behind a planar frame. The engine reads the
// frame's pixels through it without a copy.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/like.h"

#include "rask/rask_image.h"

namespace Tarvo {

class rask_image_reader_like : public like {
public:
    // Borrowed from the frame: valid while the caller holds a reference to the
    // frame; whoever keeps it longer retains the image itself.
    virtual rask_image* getRaskImage() const = 0;

protected:
    ~rask_image_reader_like() = default;
};

} // namespace Tarvo
