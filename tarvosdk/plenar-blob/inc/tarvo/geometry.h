// Image geometry exchanged in blobs: points, rectangles and quadrangles in
// frame pixel coordinates, signed 16-bit. Plain values with a fixed layout
// (they cross plug-in boundaries inside blobs).
#pragma once

#include <cstdint>

namespace Tarvo {

template <class T>
struct point2 {
    T x;
    T y;

    friend bool operator==(const point2&, const point2&) = default;
};

struct rect2_i16 {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;

    friend bool operator==(const rect2_i16&, const rect2_i16&) = default;
};

// Four corners, laid out x0, y0, x1, y1, x2, y2, x3, y3.
struct quad2_i16 {
    point2<short> points[4];

    friend bool operator==(const quad2_i16&, const quad2_i16&) = default;
};

static_assert(sizeof(point2<short>) == 4);
static_assert(sizeof(rect2_i16) == 8);
static_assert(sizeof(quad2_i16) == 16);

} // namespace Tarvo
