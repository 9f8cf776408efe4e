// RaskVehicleRectFromPlate: the rectangle of the vehicle around a plate,
// cut to the frame (vehicle_geometry.h gives the proportions).
//
// Only a plate wholly inside the frame is accepted: the plate recogniser
// reads no other, so a plate reaching outside means the caller mixed up
// frame and plate. Keeps no state; any thread.
//
// Fault point: "RaskVehicleRectFromPlate".
#include "fault_points.h"
#include "vehicle_geometry.h"

#include "rask/array.h"

extern "C" {

RASK_API int32_t RaskVehicleRectFromPlate(rask_rect* vehicle, const rask_rect* plate, uint32_t mode, uint32_t flags,
                                          const rask_size* frame)
{
    using namespace rask_internal;
    if (vehicle == nullptr || plate == nullptr || frame == nullptr || mode != 0 || flags != 0)
        return -1;
    if (ShouldFail("RaskVehicleRectFromPlate"))
        return -1;
    return VehicleRectInFrame(*plate, frame->width, frame->height, *vehicle) ? 0 : -1;
}

} // extern "C"
