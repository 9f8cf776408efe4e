// mask: the mask_like made by Mask__Create. It owns its raster (sharing the
// pixel storage of the cv::Mat it was given) and its include rectangle; both
// are fixed at construction.
#pragma once

#include "tarvo/support/anpr_unit/mask/mask_like.h"

#include <opencv2/core.hpp>

#include <cstddef>

namespace Tarvo::Support::AnprUnit {

class mask final : public mask_like {
public:
    // `raster` is empty, or 8-bit single channel and continuous.
    mask(const Tarvo::rect2_i16& include_rect, cv::Mat raster);
    ~mask() override;

    mask(const mask&) = delete;
    mask& operator=(const mask&) = delete;

    // Masks alive in the process.
    static std::size_t liveCount() noexcept;

    const Tarvo::rect2_i16* getIncBbox() const override;
    bool getImage(rask_image* out) const override;

private:
    const Tarvo::rect2_i16 include_rect;
    const cv::Mat raster;
};

} // namespace Tarvo::Support::AnprUnit
