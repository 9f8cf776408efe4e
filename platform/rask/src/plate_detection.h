// One plate as a detection backend reports it in one image: where it is,
// what was read and how sure each character is. The tracker turns detections
// into per-image results and tracks (plate_tracker.h).
//
// A plain value; the text is at most RASK_RESULT_TEXT_LEN - 1 wide characters
// with one confidence each. A scripted plate may carry what the script says
// about its vehicle (make, model, seat belts), shared and never changed.
#pragma once

#include "vehicle_attributes.h"

#include "rask/kov.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rask_internal {

constexpr size_t kPlateTextMax = RASK_RESULT_TEXT_LEN - 1;

struct plate_detection {
    using text_type = std::array<wchar_t, kPlateTextMax>;
    text_type text{};
    size_t length = 0;
    std::array<float, kPlateTextMax> confidence{}; // per character, 0..1
    uint32_t templateCode = 0;
    double quad[8] = {}; // x0, y0 (top left), x1, y1 (top right), x2, y2 (bottom right), x3, y3 (bottom left)
    int32_t vehicle[4] = {}; // left, top, right, bottom; all 0: none
    std::shared_ptr<const vehicle_attributes> attributes; // null: nothing scripted beyond the plate

    // Reading confidence 0..100: the mean character confidence.
    float readingConfidence() const noexcept
    {
        if (length == 0)
            return 0.0f;
        double sum = 0.0;
        for (size_t i = 0; i < length; ++i)
            sum += confidence[i];
        return static_cast<float>(100.0 * sum / static_cast<double>(length));
    }
};

} // namespace rask_internal
