// mask_like: the recognition area of one plate engine, made for one frame
// size by Mask__Create.
//
// A mask holds the include rectangle (the part of the frame the recogniser
// processes at all) and, when the configuration restricts anything, an 8-bit
// raster of the frame size: 255 where plates are searched, 0 where they are
// not. The engine setup reads both once and then destroys the mask; the
// recogniser copies what it keeps.
//
// Not a `like` interface: it never crosses a component boundary. Its owner
// deletes it through this class (the destructor is the first virtual slot).
// The pointers and records it hands out point into the mask and are valid
// while it lives. Const use from several threads is safe.
#pragma once

#include "rask/rask_image.h"
#include "tarvo/geometry.h"

namespace Tarvo::Support::AnprUnit {

class mask_like {
public:
    virtual ~mask_like() = default;

    // The include rectangle in frame pixels, corners inclusive (left, top,
    // right, bottom = x0, y0, x1, y1); always inside the frame.
    virtual const Tarvo::rect2_i16* getIncBbox() const = 0;

    // False, leaving `out` untouched, when the mask restricts nothing (no
    // raster). Otherwise fills `out` as a caller's record of the library
    // (flags 0, depth 8, rows of `width` bytes without gaps) pointing at the
    // mask's raster, and returns true.
    virtual bool getImage(rask_image* out) const = 0;
};

} // namespace Tarvo::Support::AnprUnit
