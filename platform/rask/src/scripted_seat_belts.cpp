/*
 * Copies the scripted windscreen and seats of a region's vehicle into out.
 */
#include "scripted_seat_belts.h"

#include "image_sightings.h"

namespace rask_internal {

void scripted_seat_belts::read(const plane_view& region, seat_belt_reading& out)
{
    if (const auto vehicle = VehicleInRegion(region))
        out = vehicle->belts;
}

} // namespace rask_internal
