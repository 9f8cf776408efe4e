// Where a planned vehicle is at a moment and how the camera sees it: the
// box's faces in the image (those turned toward the camera and wholly in
// front of the lens), the plate, windscreen and seat corners on them, the
// outline and the box around it. Points on a face are given in metres from
// the face's top-left corner as seen from outside the vehicle, so that the
// textures (vehicle_textures.h) and the ground truth agree.
//
// Pure computation; any thread.
#pragma once

#include "road_camera.h"
#include "scene_plan.h"

#include <array>
#include <optional>
#include <vector>

namespace plenar_scenes {

using quad = std::array<cv::Point2d, 4>; // top left, top right, bottom right, bottom left

enum class face_kind { front, rear, right, left, roof };

struct face_view {
    face_kind kind;
    quad corners;
    double width_m, height_m; // the face's own size
    cv::Matx33d to_image;     // the face's metres to pixels
};

struct vehicle_view {
    std::vector<face_view> faces;       // turned toward the camera, drawable
    std::vector<cv::Point2d> outline;   // convex hull of the drawn faces
    cv::Rect2d box;                     // around the outline, not cut to the frame
    double distance = 0;                // lens to the vehicle's centre, metres
    std::optional<quad> plate;          // on a drawn front or rear face
    bool plate_on_front = false;
    std::optional<quad> windscreen;     // on a drawn front face
    std::optional<quad> driver_seat;    // the seats behind the windscreen
    std::optional<quad> passenger_seat;
};

// The seats in the windscreen's own metres (from its top-left corner as
// seen from the front: the driver sits on the vehicle's left, the viewer's
// right).
struct seat_places {
    cv::Rect2d driver, passenger;
};
seat_places SeatPlaces(double windscreen_width, double windscreen_height);

// The windscreen on the front face, in the face's metres.
cv::Rect2d WindscreenOnFace(const class_shape& shape);
// The plate on the front or rear face, in the face's metres.
cv::Rect2d PlateOnFace(const planned_vehicle& v);

// Whether the vehicle is on its path at time `t` (seconds).
bool OnPath(const planned_vehicle& v, double t);

// The view of the vehicle at time `t`; no faces when it is off its path or
// wholly behind the lens.
vehicle_view ViewVehicle(const planned_vehicle& v, double t, const road_camera& camera);

// The vehicle's shadow on the road at time `t`, in the image (the sun
// stands behind the camera's left shoulder); empty when it is off its path
// or part of the shadow lies behind the lens.
std::vector<cv::Point2d> ShadowOf(const planned_vehicle& v, double t, const road_camera& camera);

// A point of a face given in the face's metres.
cv::Point2d PointOnFace(const face_view& face, double a, double b);
quad RectOnFace(const face_view& face, const cv::Rect2d& r);

} // namespace plenar_scenes
