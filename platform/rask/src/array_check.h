// Checks of array parameters and arrays (rask/array.h), shared by the array
// calls and by every call that reads a caller's plane (the make/model and
// seat-belt recognisers, the contrast equalisation).
//
// Arrays describe memory the caller owns; the library trusts the data
// pointer but checks that the sizes and steps it is given describe a layout
// it can walk without overflowing an offset or reading one row through
// another. Each check answers null when fine, else the reason as a static
// text, so the calling function can put it in its own message.
#pragma once

#include "rask/array.h"

#include <cstddef>
#include <cstdint>

namespace rask_internal {

// The reason `parms` cannot describe an array, or null: an unknown element
// type, a dimension count outside 1..RASK_ARRAY_DIMS_MAX, a zero size, a step
// smaller than the element size, an outer step smaller than the extent of
// the dimension inside it (rows that overlap), an extent beyond PTRDIFF_MAX,
// an allocator other than the library's, or flags other than
// RASK_ARR_F_VIEW.
const char* CheckArrayParms(const rask_arrparms_t& parms) noexcept;

// A 2-D array of bytes, rows of `width` contiguous bytes `stride` apart.
struct plane_view {
    uint8_t* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t stride = 0;
};

// Reads `array` as a plane; the reason it is not one, or null. Beyond
// CheckArrayParms: a null array or data pointer, another dimension count
// than 2, another element type than RaskELEMTYPE_U8, bytes of a row that are
// not contiguous.
const char* ReadPlane(const rask_Array_t* array, plane_view& out) noexcept;

} // namespace rask_internal
