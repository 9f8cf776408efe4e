/*
 * Places a planned vehicle at time t by moving its start point along its direction by speed times
 * elapsed time. It then builds a five-faced box around that point and keeps the faces turned
 * toward the camera whose corners are all far enough in front of the lens. For each kept face, a
 * homography maps the face's own metres to pixels, and RectOnFace carries the plate, windscreen
 * and seat rectangles through it. ShadowOf projects a ground footprint stretched away from the
 * light. Offsets come out in metres only if the direction is of unit length.
 */
#include "vehicle_pose.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace plenar_scenes {

namespace {

// Corners run top left, top right, bottom right, bottom left as seen from outside, in the same
// order as the metre rectangle that ViewVehicle maps them from.
struct face_model {
    face_kind kind;
    world_point corners[4];
    world_point normal;
    double width_m, height_m;
};

// The side offset goes along (dz, -dx) and the ahead offset along (dx, dz). `up` becomes the y
// coordinate outright and centre.y is ignored. For example, direction (0, 1) with side 1 and ahead
// 2 gives x + 1, z + 2.
world_point Along(const planned_vehicle& v, const world_point& centre, double side, double up, double ahead)
{
    // Right of the direction of travel (dz, -dx): a vehicle moving away has
    // its right on the image's right.
    return {centre.x + v.dir_z * side + v.dir_x * ahead, up, centre.z - v.dir_x * side + v.dir_z * ahead};
}

// Seen from outside, the front's top left is the vehicle's right (+w), and the rear's top left is
// its left. The roof's top edge lies at the front, and each normal points outward.
std::array<face_model, 5> FaceModels(const planned_vehicle& v, const world_point& c)
{
    const double w = v.shape->width / 2;
    const double l = v.shape->length / 2;
    const double h = v.shape->height;
    const auto at = [&](double side, double up, double ahead) { return Along(v, c, side, up, ahead); };
    const world_point forward{v.dir_x, 0, v.dir_z};
    const world_point right{v.dir_z, 0, -v.dir_x};
    return {{
        {face_kind::front, {at(w, h, l), at(-w, h, l), at(-w, 0, l), at(w, 0, l)}, forward, 2 * w, h},
        {face_kind::rear, {at(-w, h, -l), at(w, h, -l), at(w, 0, -l), at(-w, 0, -l)}, {-forward.x, 0, -forward.z},
         2 * w, h},
        {face_kind::right, {at(w, h, -l), at(w, h, l), at(w, 0, l), at(w, 0, -l)}, right, 2 * l, h},
        {face_kind::left, {at(-w, h, l), at(-w, h, -l), at(-w, 0, -l), at(-w, 0, l)}, {-right.x, 0, -right.z},
         2 * l, h},
        {face_kind::roof, {at(-w, h, l), at(w, h, l), at(w, h, -l), at(-w, h, -l)}, {0, 1, 0}, 2 * w, 2 * l},
    }};
}

} // namespace

// For a 1 m wide glass, the driver spans 0.57 to 0.93 m and the passenger 0.07 to 0.43 m. Both run
// from 12% to 98% of the glass height.
seat_places SeatPlaces(double ww, double wh)
{
    // Each seat takes a little under half the glass; the driver's is on the
    // viewer's right.
    const double seatW = ww * 0.36;
    const double top = wh * 0.12;
    const double height = wh * 0.86;
    return {{ww * 0.57, top, seatW, height}, {ww * 0.07, top, seatW, height}};
}

cv::Rect2d WindscreenOnFace(const class_shape& shape)
{
    // Insets the glass by 8% of the width on each side; for a car that is 0.144 m, leaving 1.512
    // m. The y values are measured from the roof, which is the face's top edge, so a zero bottom
    // gives zero or negative height.
    const double margin = shape.width * 0.08;
    return {margin, shape.windscreen_top, shape.width - 2 * margin, shape.windscreen_bottom - shape.windscreen_top};
}

cv::Rect2d PlateOnFace(const planned_vehicle& v)
{
    const double pw = v.format->width_m;
    const double ph = v.format->height_m;
    // height minus plate_height is the plate centre measured down from the top. For a car, 1.5 −
    // 0.45 = 1.05 m, and half the plate's height is taken off that to get the top edge.
    return {v.shape->width / 2 - pw / 2, v.shape->height - v.shape->plate_height - ph / 2, pw, ph};
}

bool OnPath(const planned_vehicle& v, double t)
{
    // Both ends are included.
    return t >= v.enter && t <= v.leave();
}

cv::Point2d PointOnFace(const face_view& face, double a, double b)
{
    // Homogeneous divide by the third component.
    const cv::Vec3d p = face.to_image * cv::Vec3d(a, b, 1);
    return {p[0] / p[2], p[1] / p[2]};
}

quad RectOnFace(const face_view& face, const cv::Rect2d& r)
{
    return {PointOnFace(face, r.x, r.y), PointOnFace(face, r.x + r.width, r.y),
            PointOnFace(face, r.x + r.width, r.y + r.height), PointOnFace(face, r.x, r.y + r.height)};
}

// Uses eight points: the four ground corners, and each of them moved by 0.45 and −0.3 times the
// vehicle height in world x and z. If any point falls nearer than kNearest, no shadow is returned
// at all rather than a clipped one.
std::vector<cv::Point2d> ShadowOf(const planned_vehicle& v, double t, const road_camera& camera)
{
    std::vector<cv::Point2d> shadow;
    if (!OnPath(v, t))
        return shadow;
    const double travelled = (t - v.enter) * v.speed;
    const world_point centre{v.start_x + v.dir_x * travelled, 0, v.start_z + v.dir_z * travelled};
    const double w = v.shape->width / 2;
    const double l = v.shape->length / 2;
    const double reach = v.shape->height;
    std::vector<cv::Point2f> points;
    for (const double side : {-w, w}) {
        for (const double ahead : {-l, l}) {
            const world_point foot = Along(v, centre, side, 0, ahead);
            for (const world_point& p : {foot, world_point{foot.x + 0.45 * reach, 0, foot.z - 0.3 * reach}}) {
                if (camera.depth(p) < road_camera::kNearest)
                    return shadow;
                const cv::Point2d at = camera.project(p);
                points.emplace_back(static_cast<float>(at.x), static_cast<float>(at.y));
            }
        }
    }
    std::vector<cv::Point2f> hull;
    cv::convexHull(points, hull);
    for (const cv::Point2f& p : hull)
        shadow.emplace_back(p.x, p.y);
    return shadow;
}

vehicle_view ViewVehicle(const planned_vehicle& v, double t, const road_camera& camera)
{
    vehicle_view view;
    if (!OnPath(v, t))
        return view;
    const double travelled = (t - v.enter) * v.speed;
    // The box centre sits at half height. The distance is taken to the lens at (0, kHeight, 0),
    // the same camera position that the facing test uses.
    const world_point centre{v.start_x + v.dir_x * travelled, v.shape->height / 2, v.start_z + v.dir_z * travelled};
    view.distance = std::hypot(centre.x, centre.y - road_camera::kHeight, centre.z);
    std::vector<cv::Point2f> points;
    for (const face_model& f : FaceModels(v, centre)) {
        world_point mid{0, 0, 0};
        bool inFront = true;
        for (const world_point& p : f.corners) {
            // mid ends as the mean of the four corners.
            mid = {mid.x + p.x / 4, mid.y + p.y / 4, mid.z + p.z / 4};
            inFront = inFront && camera.depth(p) >= road_camera::kNearest;
        }
        // Dot product of the outward normal with the vector from the face's middle to the lens.
        // Only positive values face the camera, and the 1e-9 floor drops faces seen edge-on.
        const double facing = f.normal.x * (0 - mid.x) + f.normal.y * (road_camera::kHeight - mid.y) +
                               f.normal.z * (0 - mid.z);
        if (!inFront || facing <= 1e-9)
            continue;
        face_view face{f.kind, {}, f.width_m, f.height_m, {}};
        // Same corner order as f.corners, so the four correspondences fix the metres-to-pixels
        // transform exactly.
        cv::Point2f metres[4] = {{0, 0},
                                 {static_cast<float>(f.width_m), 0},
                                 {static_cast<float>(f.width_m), static_cast<float>(f.height_m)},
                                 {0, static_cast<float>(f.height_m)}};
        cv::Point2f pixels[4];
        for (int i = 0; i < 4; ++i) {
            face.corners[i] = camera.project(f.corners[i]);
            pixels[i] = cv::Point2f(static_cast<float>(face.corners[i].x), static_cast<float>(face.corners[i].y));
            points.push_back(pixels[i]);
        }
        face.to_image = cv::Matx33d(cv::getPerspectiveTransform(metres, pixels));
        view.faces.push_back(face);
    }
    // With no drawable face, outline is empty and box keeps its default.
    if (view.faces.empty())
        return view;
    std::vector<cv::Point2f> hull;
    // The hull covers the corners of every kept face, and the axis-aligned box is its extent.
    cv::convexHull(points, hull);
    double l = hull[0].x, r = hull[0].x, top = hull[0].y, bottom = hull[0].y;
    for (const cv::Point2f& p : hull) {
        view.outline.emplace_back(p.x, p.y);
        l = std::min<double>(l, p.x);
        r = std::max<double>(r, p.x);
        top = std::min<double>(top, p.y);
        bottom = std::max<double>(bottom, p.y);
    }
    view.box = {l, top, r - l, bottom - top};

    for (const face_view& face : view.faces) {
        const bool front = face.kind == face_kind::front;
        // Front and rear cannot both face the camera, because their normals are opposite and the
        // front lies ahead of the rear. So the plate is set at most once: always on a kept rear
        // face, and on a front face only when hasFrontPlate holds.
        if ((front && v.hasFrontPlate()) || face.kind == face_kind::rear) {
            view.plate = RectOnFace(face, PlateOnFace(v));
            view.plate_on_front = front;
        }
        if (front && v.hasWindscreen()) {
            const cv::Rect2d glass = WindscreenOnFace(*v.shape);
            view.windscreen = RectOnFace(face, glass);
            const seat_places seats = SeatPlaces(glass.width, glass.height);
            // Adding glass.tl() moves the seats from windscreen metres into face metres.
            view.driver_seat = RectOnFace(face, seats.driver + glass.tl());
            view.passenger_seat = RectOnFace(face, seats.passenger + glass.tl());
        }
    }
    return view;
}

} // namespace plenar_scenes
