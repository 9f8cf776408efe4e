// Plate geometry the tracker and the detection filter work with: the
// axis-aligned bounding box of a plate's four corners, its width and centre,
// and the overlap of two boxes.
#pragma once

#include <algorithm>

namespace rask_internal {

struct plate_box {
    double left = 0, top = 0, right = 0, bottom = 0;

    static plate_box OfQuad(const double (&quad)[8]) noexcept
    {
        plate_box box{quad[0], quad[1], quad[0], quad[1]};
        for (int i = 1; i < 4; ++i) {
            box.left = std::min(box.left, quad[2 * i]);
            box.right = std::max(box.right, quad[2 * i]);
            box.top = std::min(box.top, quad[2 * i + 1]);
            box.bottom = std::max(box.bottom, quad[2 * i + 1]);
        }
        return box;
    }

    double width() const noexcept { return right - left; }
    double height() const noexcept { return bottom - top; }
    double area() const noexcept { return std::max(0.0, width()) * std::max(0.0, height()); }
    double centreX() const noexcept { return (left + right) / 2; }
    double centreY() const noexcept { return (top + bottom) / 2; }

    plate_box shifted(double dx, double dy) const noexcept
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
};

// Intersection over union, 0..1; 0 when either box is empty.
inline double Overlap(const plate_box& a, const plate_box& b) noexcept
{
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0)
        return 0.0;
    const double common = w * h;
    const double all = a.area() + b.area() - common;
    return all > 0 ? common / all : 0.0;
}

} // namespace rask_internal
