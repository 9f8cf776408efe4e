// sbr_detector; see sbr_detector.h.
#include "tarvo/support/sbr/sbr_detector.h"

#include "tarvo/errors.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/obel_error_record.h"
#include "tarvo/support/plenar/obel_modules.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Tarvo::Support::SbrBundle {

namespace {

// The recogniser's seat rectangles are relative to the region; moving them
// by the region's corner cannot leave the 32-bit range of the record.
std::int32_t _T_offset(std::int32_t value, std::int32_t by) noexcept
{
    // The sum is widened to 64 bits so it cannot overflow, then clamped. For example, 2147483600 +
    // 100 gives 2147483647.
    const std::int64_t moved = static_cast<std::int64_t>(value) + by;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// left and right are moved by the vehicle's left edge, and top and bottom by its top edge. Status
// and confidence are copied unchanged.
void _T_to_frame(rask_sbr_seat_t& out, const rask_sbr_seat_t& seat, const rask_rect& vehicle) noexcept
{
    out.rect.left = _T_offset(seat.rect.left, vehicle.left);
    out.rect.right = _T_offset(seat.rect.right, vehicle.left);
    out.rect.top = _T_offset(seat.rect.top, vehicle.top);
    out.rect.bottom = _T_offset(seat.rect.bottom, vehicle.top);
    out.status = seat.status;
    out.confidence = seat.confidence;
}

} // namespace

// The contrast settings are copied into members, so the detector does not depend on `conf` after
// it is built.
sbr_detector::sbr_detector(const detector_conf& conf)
    : mClipLimit(conf.clahe.clip_limit)
    , mGridW(conf.clahe.grid_w)
    , mGridH(conf.clahe.grid_h)
    , mClaheEnabled(conf.clahe.enabled)
{
    // The module is loaded before SbrOpen opens its recogniser.
    ObelModules__Load(SBR_MODULE_NAME);

    obel_error_record error;
    // The devices go in as a pointer and a count, in configuration order. An empty list passes a
    // count of 0.
    mRecogniser.reset(SbrOpen(nullptr, 0, conf.engines.data(), conf.engines.size(), 0, _G_Rask_stderr_logger,
                              error.get()));
    // On failure the pointer stays empty, so nothing is released. The library's message is logged
    // before the throw.
    if (!mRecogniser) {
        TARVO_LOG(kLOG_ERROR, "fail: SbrOpen (%s)", error.message());
        throw Tarvo::internal_error();
    }
    TARVO_LOG(kLOG_DEBUG, "done: SbrOpen");
}

bool sbr_detector::analyze(const rask_Array_t& image, const Tarvo::quad2_i16& plate, rask_sbr_seat_t& left,
                           rask_sbr_seat_t& right)
{
    // sizes[1] is the width and sizes[0] the height (rows first). Clamping to the int maximum
    // keeps a very large uint32 from turning negative.
    const auto width = static_cast<int>(std::min<std::uint32_t>(image.parms.sizes[1], std::numeric_limits<int>::max()));
    const auto height = static_cast<int>(std::min<std::uint32_t>(image.parms.sizes[0], std::numeric_limits<int>::max()));
    rask_rect vehicle{};
    // The steps run in order: rectangle, then region, then seats. The first failure stops the
    // chain, and `left` and `right` are left untouched.
    if (!createSbrRect(vehicle, plate, width, height))
        return false;
    rask_Array_t region{};
    if (!createSbrImage(region, image, vehicle))
        return false;
    rask_sbr_seat_t seatLeft{};
    rask_sbr_seat_t seatRight{};
    if (!analyzeSbrImage(region, seatLeft, seatRight))
        return false;
    // The outputs are written only after every step has succeeded, moved from region coordinates
    // to frame coordinates.
    _T_to_frame(left, seatLeft, vehicle);
    _T_to_frame(right, seatRight, vehicle);
    return true;
}

bool sbr_detector::createSbrRect(rask_rect& out, const Tarvo::quad2_i16& plate, int width, int height)
{
    // The plate's bounding box reads the points as top-left, top-right, bottom-right and
    // bottom-left: the least x of points 0 and 3, the least y of 0 and 1, the greatest x of 1 and
    // 2, and the greatest y of 2 and 3.
    const auto& p = plate.points;
    const rask_rect plateRect{
        std::min(p[0].x, p[3].x),
        std::min(p[0].y, p[1].y),
        std::max(p[1].x, p[2].x),
        std::max(p[2].y, p[3].y),
    };
    // A negative width or height becomes 0 before it is converted to unsigned.
    const rask_size frame{static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
    // Only -1 is treated as failure.
    if (RaskVehicleRectFromPlate(&out, &plateRect, 0, 0, &frame) == -1) {
        TARVO_LOG(kLOG_ERROR, "fail: RaskVehicleRectFromPlate");
        return false;
    }
    return true;
}

bool sbr_detector::createSbrImage(rask_Array_t& out, const rask_Array_t& image, const rask_rect& region)
{
    rask_Array_t view{};
    // The view shares the frame's pixels. Nothing is copied here.
    if (RaskARRAYsliceroi(&view, &image, &region) < 0) {
        TARVO_LOG(kLOG_ERROR, "fail: RaskARRAYsliceroi");
        return false;
    }
    if (!mClaheEnabled) {
        out = view;
        return true;
    }

    // Equalised into the detector's own buffer: the view points into the
    // frame, which other consumers are reading.
    const std::uint32_t sizes[2] = {view.parms.sizes[0], view.parms.sizes[1]};
    // The row step is the region's width in bytes and the element step is one byte, so the rows of
    // the buffer are packed.
    const std::uint32_t steps[2] = {sizes[1], RaskELEMTYPEsizeof(RaskELEMTYPE_U8)};
    rask_arrparms_t parms{};
    if (RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW) < 0) {
        TARVO_LOG(kLOG_ERROR, "fail: RaskARRPARMS");
        return false;
    }
    // The buffer is resized to the current region. Its contents, and any array over it, are valid
    // only until the next call.
    mEqualised.resize(static_cast<std::size_t>(sizes[0]) * sizes[1]);
    rask_Array_t equalised{};
    if (RaskARRAYinit(&equalised, mEqualised.data(), &parms) < 0) {
        TARVO_LOG(kLOG_ERROR, "fail: RaskARRAYinit");
        return false;
    }
    const rask_clahe_grid grid{mGridW, mGridH};
    obel_error_record error;
    // The clip limit and grid are those fixed at construction. The result goes to the detector's
    // buffer, never to the frame.
    if (RaskCLAHE(nullptr, &view, &equalised, &mClipLimit, &grid, error.get()) < 0) {
        TARVO_LOG(kLOG_ERROR, "fail: RaskCLAHE (%s)", error.message());
        return false;
    }
    out = equalised;
    return true;
}

bool sbr_detector::analyzeSbrImage(const rask_Array_t& region, rask_sbr_seat_t& left, rask_sbr_seat_t& right)
{
    obel_error_record error;
    // A negative answer is an error and 0 means no windscreen, which is logged only at debug
    // level. Any positive answer means both seats were filled.
    const std::int64_t answer = RaskSBRanalyze(mRecogniser.get(), &region, &left, &right, error.get());
    if (answer < 0) {
        TARVO_LOG(kLOG_ERROR, "fail: RaskSBRanalyze (%s)", error.message());
        return false;
    }
    if (answer == 0) {
        TARVO_LOG(kLOG_DEBUG, "fail: RaskSBRanalyze (windshield is not detected)");
        return false;
    }
    return true;
}

} // namespace Tarvo::Support::SbrBundle
