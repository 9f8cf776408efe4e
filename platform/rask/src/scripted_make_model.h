// The scripted make/model backend: reads what the detection script says
// about the vehicle a region was cut around (image_sightings.h tells which
// one). A region without a scripted vehicle reads as nothing recognised.
#pragma once

#include "make_model_detector.h"

namespace rask_internal {

class scripted_make_model final : public make_model_detector {
public:
    void read(const plane_view& region, make_model_reading& out) override;
};

} // namespace rask_internal
