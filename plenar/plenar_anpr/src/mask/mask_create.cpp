// Mask__Create: scales the configured polygons to the frame, rasterises them
// and finds the include rectangle. The raster is built once per engine, not
// per frame, so clarity wins over speed here.
#include "tarvo/support/anpr_unit/mask/mask_create.h"

#include "mask.h"
#include "tarvo/support/log.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace Tarvo::Support::AnprUnit {
namespace {

using polygon = std::vector<Tarvo::point2<short>>;

// Both axes use the frame width over the resolution width: the polygons keep
// their aspect ratio, and the resolution height only decides whether scaling
// happens. Returns false, scaling nothing, when the factors are not finite
// (a resolution width of 0, or a frame without pixels); such points would
// otherwise reach the integer conversion as infinities.
bool _T_scale_polygons(polygon& include, std::vector<polygon>& excludes, const mask_conf& conf,
                       std::uint16_t width, std::uint16_t height)
{
    const double sx = static_cast<double>(width) / conf.res_w;
    const double sy = static_cast<double>(height) / (static_cast<double>(conf.res_w) * height / width);
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return false;
    // |coordinate| <= 32768 and |factor| <= 65535, so every product fits an
    // int before it is cut to the 16 bits of a point.
    const auto scale = [sx, sy](polygon& points) {
        for (auto& p : points) {
            p.x = static_cast<short>(static_cast<int>(p.x * sx));
            p.y = static_cast<short>(static_cast<int>(p.y * sy));
        }
    };
    scale(include);
    for (auto& points : excludes)
        scale(points);
    return true;
}

std::vector<cv::Point> _T_cv_points(const polygon& points)
{
    std::vector<cv::Point> out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

void _T_fill(cv::Mat& raster, const polygon& points, double colour)
{
    const std::vector<std::vector<cv::Point>> contours{_T_cv_points(points)};
    cv::fillPoly(raster, contours, cv::Scalar(colour), cv::LINE_8, 0, cv::Point());
}

cv::Mat _T_render_include_mask(const polygon& include, std::uint16_t width, std::uint16_t height)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    cv::Mat raster(height, width, CV_8UC1, cv::Scalar(0));
    _T_fill(raster, include, 255);
    TARVO_LOG(kLOG_DEBUG, "done");
    return raster;
}

void _T_render_exclude_mask(cv::Mat& raster, const std::vector<polygon>& excludes)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    for (const auto& points : excludes)
        _T_fill(raster, points, 0);
    TARVO_LOG(kLOG_DEBUG, "done");
}

// The extremes of the include points, clamped into the frame. A polygon
// lying wholly right of (or below) the frame would leave the left (top) edge
// at the frame width (height), outside the frame; it is clamped like the
// right and bottom edges are.
Tarvo::rect2_i16 _T_include_rect(const polygon& include, std::uint16_t width, std::uint16_t height)
{
    int min_x = width;
    int min_y = height;
    int max_x = 0;
    int max_y = 0;
    for (const auto& p : include) {
        if (p.x < min_x)
            min_x = p.x;
        if (p.x > max_x)
            max_x = p.x;
        if (p.y < min_y)
            min_y = p.y;
        if (p.y > max_y)
            max_y = p.y;
    }
    const int last_x = width - 1;
    const int last_y = height - 1;
    Tarvo::rect2_i16 rect;
    rect.left = static_cast<std::int16_t>(min_x < 0 ? 0 : (min_x > last_x ? last_x : min_x));
    rect.top = static_cast<std::int16_t>(min_y < 0 ? 0 : (min_y > last_y ? last_y : min_y));
    rect.right = static_cast<std::int16_t>(max_x >= width ? last_x : max_x);
    rect.bottom = static_cast<std::int16_t>(max_y >= height ? last_y : max_y);
    return rect;
}

} // namespace

std::unique_ptr<mask_like> Mask__Create(const mask_conf& conf, std::uint16_t width, std::uint16_t height)
{
    polygon include = conf.include_mask;
    std::vector<polygon> excludes = conf.exclude_mask;

    if ((conf.res_h != height || conf.res_w != width) && !_T_scale_polygons(include, excludes, conf, width, height))
        TARVO_LOG(kLOG_WARNING, "warn: resolution <%d, %d> does not scale to frame <%u, %u> (points used unscaled)",
                  conf.res_w, conf.res_h, width, height);

    cv::Mat raster;
    if (include.size() >= 3)
        raster = _T_render_include_mask(include, width, height);

    Tarvo::rect2_i16 rect;
    if (raster.empty()) {
        TARVO_LOG(kLOG_INFO, "using whole image as rect-mask");
        rect = {0, 0, static_cast<std::int16_t>(width - 1), static_cast<std::int16_t>(height - 1)};
    } else {
        rect = _T_include_rect(include, width, height);
    }

    if (!excludes.empty()) {
        if (raster.empty())
            raster = cv::Mat(height, width, CV_8UC1, cv::Scalar(255));
        _T_render_exclude_mask(raster, excludes);
    }

    return std::make_unique<mask>(rect, std::move(raster));
}

std::size_t Mask__LiveCount() noexcept
{
    return mask::liveCount();
}

} // namespace Tarvo::Support::AnprUnit
