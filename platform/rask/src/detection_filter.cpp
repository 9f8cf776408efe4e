/*
 * Runs a recogniser's detections through six checks that share one signature, so FilterDetections
 * can loop over them as a table and erase every detection that fails one; the checks only read the
 * settings and the image.
 */
#include "detection_filter.h"

#include "plate_geometry.h"

#include <algorithm>
#include <cmath>

namespace rask_internal {

namespace {

bool Within(const plate_detection& d, double x0, double y0, double x1, double y1)
{
    for (int i = 0; i < 4; ++i) {
        const double x = d.quad[2 * i];
        const double y = d.quad[2 * i + 1];
        // Written as a negated conjunction so that a NaN coordinate fails every comparison and
        // rejects the plate.
        if (!(x >= x0 && x <= x1 && y >= y0 && y <= y1))
            return false;
    }
    return true;
}

bool InImage(const kov_settings&, const rask_image& image, const plate_detection& d)
{
    // Bounds are inclusive pixel indices: a 640-wide image accepts x from 0 to 639.
    return Within(d, 0.0, 0.0, static_cast<double>(image.width) - 1, static_cast<double>(image.height) - 1);
}

bool InRegion(const kov_settings& s, const rask_image&, const plate_detection& d)
{
    return Within(d, s.roi[0], s.roi[1], s.roi[2], s.roi[3]);
}

bool Searched(const kov_settings& s, const rask_image&, const plate_detection& d)
{
    if (s.mask.empty())
        return true;
    const plate_box box = plate_box::OfQuad(d.quad);
    // Flooring maps the centre to the pixel holding it, e.g. (12.7, 3.2) reads mask row 3, column
    // 12; a centre at -0.5 floors to -1 and is refused.
    const double cx = std::floor(box.centreX());
    const double cy = std::floor(box.centreY());
    if (cx < 0 || cy < 0 || cx >= static_cast<double>(s.maskWidth) || cy >= static_cast<double>(s.maskHeight))
        return false;
    return s.mask[static_cast<size_t>(cy) * s.maskWidth + static_cast<size_t>(cx)] != 0;
}

bool WidthFits(const kov_settings& s, const rask_image&, const plate_detection& d)
{
    const double width = plate_box::OfQuad(d.quad).width();
    return width >= s.plateWidthMin && width <= s.plateWidthMax;
}

bool Readable(const kov_settings& s, const rask_image&, const plate_detection& d)
{
    if (d.length == 0)
        return false;
    // Only the first length characters are counted; text past length is ignored.
    const auto stars = std::count(d.text.begin(), d.text.begin() + static_cast<long>(d.length), L'*');
    return static_cast<uint64_t>(stars) <= s.starMax;
}

bool ValidEnough(const kov_settings& s, const rask_image&, const plate_detection& d)
{
    return d.readingConfidence() >= static_cast<float>(s.validityMin);
}

using check_fn = bool (*)(const kov_settings&, const rask_image&, const plate_detection&);

constexpr check_fn kChecks[] = {InImage, InRegion, Searched, WidthFits, Readable, ValidEnough};

} // namespace

void FilterDetections(const kov_settings& settings, const rask_image& image,
                      std::vector<plate_detection>& detections)
{
    std::erase_if(detections, [&](const plate_detection& d) {
        // The first failing check ends the loop, so later checks never run for that plate.
        for (check_fn check : kChecks) {
            if (!check(settings, image, d))
                return true;
        }
        return false;
    });
}

} // namespace rask_internal
