// The pictures of one vehicle: its plate (a millimetre a pixel), its front
// with badge, lights and, when it has one, the windscreen with the two
// front seats and their occupants, its rear with badge and lights, its side
// and the colour of its roof. They are painted once, when the vehicle first
// shows, from the vehicle's own seed, and laid onto its faces every frame.
//
// Owned by the renderer; one thread.
#pragma once

#include "mip_texture.h"
#include "scene_plan.h"

namespace plenar_scenes {

struct vehicle_textures {
    mip_texture plate;
    mip_texture front;
    mip_texture rear;
    mip_texture right; // the left side is this one mirrored
    mip_texture left;
    cv::Scalar roof;
    bool solid = true; // false: the faces are see-through where nothing is painted, no roof
};

// The plate alone: its number in its font, layout and colours, dirtied.
cv::Mat PaintPlate(const planned_vehicle& v);

vehicle_textures PaintVehicle(const planned_vehicle& v);

} // namespace plenar_scenes
