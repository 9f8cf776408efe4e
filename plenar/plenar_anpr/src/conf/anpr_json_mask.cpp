// The "image-azone" of the ANPR configuration: the include polygon, the
// exclude polygons and the coordinate space they are drawn in, read into a
// mask_conf.
//
// A bad point never rejects the document. In the include polygon it empties
// the polygon (the whole image is searched); in an exclude polygon it drops
// that polygon only. Only a missing or non-array value is structural.
#include "anpr_json_steps.h"

#include "tarvo/support/log.h"

#include <exception>
#include <utility>

namespace Tarvo::Support::AnprUnit {

namespace {

constexpr std::int64_t kCoordMax = 32767;
constexpr std::size_t kExcludeMinPoints = 3;

bool _T_is_coord(const jnode& value)
{
    return value.get_type() == kJ_INT && value.asIntRef() >= 0 && value.asIntRef() <= kCoordMax;
}

// Which part of a point is at fault, for the include polygon's messages.
enum class point_fault { kNone, kShape, kX, kY };

point_fault _T_check_point(const jnode& point)
{
    if (point.get_type() != kJ_VECTOR || point.asVectorRef().size() != 2)
        return point_fault::kShape;
    if (!_T_is_coord(point.asVectorRef()[0]))
        return point_fault::kX;
    if (!_T_is_coord(point.asVectorRef()[1]))
        return point_fault::kY;
    return point_fault::kNone;
}

Tarvo::point2<short> _T_to_point(const jnode& point)
{
    // Both coordinates were checked to lie in 0..32767.
    return {static_cast<short>(point.asVectorRef()[0].asIntRef()),
            static_cast<short>(point.asVectorRef()[1].asIntRef())};
}

} // namespace

bool _T_unpack_unit_engine_plate_recognizer_include_mask(const jnode* points, std::vector<Tarvo::point2<short>>& out)
{
    if (points == nullptr || points->get_type() != kJ_VECTOR) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }
    std::vector<Tarvo::point2<short>> polygon;
    for (const jnode& point : points->asVectorRef()) {
        switch (_T_check_point(point)) {
        case point_fault::kNone:
            polygon.push_back(_T_to_point(point));
            continue;
        case point_fault::kShape:
            TARVO_LOG(kLOG_ERROR, "fail: param <#/<index>> has invalid value");
            break;
        case point_fault::kX:
            TARVO_LOG(kLOG_ERROR, "fail: param <#/<index>/0> has invalid value");
            break;
        case point_fault::kY:
            TARVO_LOG(kLOG_ERROR, "fail: param <#/<index>/1> has invalid value");
            break;
        }
        polygon.clear();
        break;
    }
    out = std::move(polygon);
    return true;
}

bool _T_unpack_unit_engine_plate_recognizer_exclude_mask(const jnode* polygons,
                                                         std::vector<std::vector<Tarvo::point2<short>>>& out)
{
    if (polygons == nullptr || polygons->get_type() != kJ_VECTOR) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }
    try {
        std::vector<std::vector<Tarvo::point2<short>>> accepted;
        for (const jnode& polygon : polygons->asVectorRef()) {
            if (polygon.get_type() != kJ_VECTOR) {
                TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
                continue;
            }
            std::vector<Tarvo::point2<short>> points;
            for (const jnode& point : polygon.asVectorRef()) {
                if (_T_check_point(point) != point_fault::kNone) {
                    TARVO_LOG(kLOG_ERROR, "fail: param <#/:x> has invalid value");
                    points.clear();
                    break;
                }
                points.push_back(_T_to_point(point));
            }
            if (points.size() < kExcludeMinPoints) {
                TARVO_LOG(kLOG_ERROR, "fail: param #/ has invalid value <expected at least 3 points>");
                continue;
            }
            accepted.push_back(std::move(points));
        }
        out = std::move(accepted);
        return true;
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
        return false;
    }
}

bool _T_unpack_unit_engine_plate_recognizer_mask_resolution(const jnode* resolution, mask_conf& mask)
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!_T_unpack_int_pair(resolution, width, height)) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }
    // Any integer is taken and narrowed without a check.
    mask.res_w = static_cast<std::int16_t>(width);
    mask.res_h = static_cast<std::int16_t>(height);
    return true;
}

} // namespace Tarvo::Support::AnprUnit
