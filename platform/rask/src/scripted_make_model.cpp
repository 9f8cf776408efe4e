/*
 * Copies the scripted vehicle's make, model and class for a region into out.
 */
#include "scripted_make_model.h"

#include "image_sightings.h"

namespace rask_internal {

void scripted_make_model::read(const plane_view& region, make_model_reading& out)
{
    if (const auto vehicle = VehicleInRegion(region))
        out = vehicle->makeModel;
}

} // namespace rask_internal
