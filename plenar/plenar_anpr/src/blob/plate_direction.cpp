// Plate directions of tracks and scene items.
#include "tarvo/support/anpr_unit/blob/plate_direction.h"

#include <cstddef>

namespace Tarvo::Support::AnprUnit {
namespace {

// The plate's height on the image: the mean of its four corner ys.
double _T_height(const vrp_static& o) noexcept
{
    const int sum = o.quad.points[0].y + o.quad.points[1].y + o.quad.points[2].y + o.quad.points[3].y;
    return static_cast<double>(sum) * 0.25;
}

// Mean height over [begin, end); NaN for an empty range, which then compares
// false with everything.
double _T_mean_height(const std::vector<vrp_static>& observations, std::size_t begin, std::size_t end) noexcept
{
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        sum += _T_height(observations[i]);
    return sum / static_cast<double>(end - begin);
}

} // namespace

int TrackDirection(const std::vector<vrp_static>& observations) noexcept
{
    const std::size_t n = observations.size();
    if (n == 0)
        return Tarvo::kAnprDirectionNone;
    const std::size_t half = n / 2;
    const double older = _T_mean_height(observations, 0, half);
    const double newer = _T_mean_height(observations, half, n);
    const auto& corners = observations[half].quad.points;
    const int plateHeight = corners[2].y - corners[0].y;
    const double moved = older - newer;
    if (moved > plateHeight)
        return Tarvo::kAnprDirectionUp;
    if (moved < -plateHeight)
        return Tarvo::kAnprDirectionDown;
    return Tarvo::kAnprDirectionNone;
}

int SceneItemDirection(const vrp_trajectory* points) noexcept
{
    if (points == nullptr || points->empty())
        return Tarvo::kAnprDirectionNone;
    const std::size_t count = points->size();
    const int oldest = (*points)[count - 1].y;
    const int later = count > 20 ? (*points)[count - 21].y : (*points)[0].y;
    if (oldest < later - 2)
        return Tarvo::kAnprDirectionDown;
    if (oldest > later + 2)
        return Tarvo::kAnprDirectionUp;
    return Tarvo::kAnprDirectionNone;
}

} // namespace Tarvo::Support::AnprUnit
