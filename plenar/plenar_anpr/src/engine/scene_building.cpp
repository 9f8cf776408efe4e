// Scene building from one recogniser result.
#include "scene_building.h"

#include "result_text.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Tarvo::Support::AnprUnit {

Tarvo::point2<short> _T_plate_centre(const Tarvo::quad2_i16& quad) noexcept
{
    const auto& p = quad.points;
    // The mean of two 16-bit values always fits 16 bits; the sum is taken
    // in int so that plates right of x 16383 (or below y 16383) do not wrap
    // to the other side of the image.
    const int x = (std::min<int>(p[0].x, p[3].x) + std::max<int>(p[1].x, p[2].x)) / 2;
    const int y = (std::min<int>(p[0].y, p[1].y) + std::max<int>(p[2].y, p[3].y)) / 2;
    return {static_cast<short>(x), static_cast<short>(y)};
}

void _T_build_scene(const rask_plate_info_spec& spec, const spec_udata& udata, std::uint64_t hw_ts,
                    engine_scenes& scenes)
{
    const std::vector<vrp_static>& primary = udata.primary;
    const std::vector<vrp_static>& secondary = udata.secondary;

    auto points = std::make_shared<vrp_trajectory>();
    points->reserve(std::min(primary.size() + secondary.size(), kTrajectoryMax));
    const std::shared_ptr<const vrp_trajectory> shared = points;
    const std::wstring text = _T_result_text(spec);

    // Adds the scene item (when newer than what was reported) and the
    // trajectory point of one observation; false once the trajectory is full.
    auto visit = [&](const vrp_static& e) {
        if (e.ts > hw_ts) {
            vrp_scene_item item;
            item.id = spec.track_id;
            item.quad = e.quad;
            item.car_rect = e.car_rect;
            item.points = shared;
            item.text = text;
            item.template_code = spec.template_code;
            item.confidence = spec.confidence;
            scenes[e.ts].items.push_back(std::move(item));
        }
        if (points->size() >= kTrajectoryMax)
            return false;
        points->push_back(_T_plate_centre(e.quad));
        return true;
    };

    // Unvisited elements of each list are those below these counts.
    std::size_t p = primary.size();
    std::size_t s = secondary.size();
    while (p > 0) {
        const vrp_static& next = primary[p - 1];
        if (s > 0 && secondary[s - 1].ts > next.ts) {
            if (!visit(secondary[--s]))
                return;
            continue;
        }
        // The primary observation and every secondary one of its time stamp
        // are one sighting: the heaviest reading stands for it, the one met
        // first on equal weight.
        const vrp_static* best = &next;
        while (s > 0 && secondary[s - 1].ts == next.ts) {
            const vrp_static& candidate = secondary[--s];
            if (candidate.weight > best->weight)
                best = &candidate;
        }
        --p;
        if (!visit(*best))
            return;
    }
}

} // namespace Tarvo::Support::AnprUnit
