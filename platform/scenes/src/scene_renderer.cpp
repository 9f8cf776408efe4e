/*
 * Renders each frame of a planned scene with OpenCV and returns what every visible vehicle shows.
 * The backdrop road is copied, shadows are darkened onto it, and then vehicles and props are
 * sorted from far to near and painted in that order. Each vehicle is smeared by a motion blur
 * worked out from where it was one frame earlier, and its plate is judged readable from its size,
 * angle, uncovered share, blur, light and dirt. Textures are cached per vehicle id and erased once
 * the vehicle's leave time has passed. Last, the whole frame is scaled by the moment's light and
 * given sensor noise.
 */
#include "scene_renderer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plenar_scenes {

struct scene_renderer::drawable {
    double distance;
    const planned_vehicle* vehicle; // null for a prop
    const prop* thing;
    vehicle_view view;
    // A vehicle holds its one view outline and a prop holds each of its parts; these polygons mask
    // the plates of every farther drawable.
    std::vector<std::vector<cv::Point2d>> outlines; // what it hides
};

namespace {

// Blur in pixels is the pixel speed times this time. For example, 500 px/s at normal (0.002 s)
// gives 1 px.
double ExposureOf(difficulty level)
{
    // Seconds the shutter is open: traffic cameras keep it short; a dim,
    // hard scene opens it longer.
    return level == difficulty::easy ? 0.001 : level == difficulty::normal ? 0.002 : 0.006;
}

// Subtracting `offset` lets a polygon be drawn into a mask whose origin is the top-left of its
// bounding area.
std::vector<cv::Point> Rounded(const std::vector<cv::Point2d>& points, const cv::Point& offset = {})
{
    std::vector<cv::Point> out;
    out.reserve(points.size());
    for (const cv::Point2d& p : points)
        out.emplace_back(static_cast<int>(std::lround(p.x)) - offset.x, static_cast<int>(std::lround(p.y)) - offset.y);
    return out;
}

std::vector<cv::Point2d> Polygon(const quad& q)
{
    return {q.begin(), q.end()};
}

// `points` must not be empty. The +1 is needed because cv::Rect's bottom-right is exclusive. The
// result is clipped to the frame and is empty when the polygon lies wholly outside it.
cv::Rect Around(const std::vector<cv::Point2d>& points, const cv::Size& frame, int margin)
{
    double l = points[0].x, r = points[0].x, t = points[0].y, b = points[0].y;
    for (const cv::Point2d& p : points) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    return cv::Rect(cv::Point(static_cast<int>(std::floor(l)) - margin, static_cast<int>(std::floor(t)) - margin),
                    cv::Point(static_cast<int>(std::ceil(r)) + margin + 1, static_cast<int>(std::ceil(b)) + margin + 1)) &
           cv::Rect(cv::Point(0, 0), frame);
}

// The mask covers only the polygon's bounding area, so only those pixels are scaled and copied
// back.
void Darken(cv::Mat& frame, const std::vector<cv::Point2d>& polygon, double factor)
{
    if (polygon.size() < 3)
        return;
    const cv::Rect area = Around(polygon, frame.size(), 1);
    if (area.empty())
        return;
    cv::Mat mask(area.size(), CV_8U, cv::Scalar(0));
    cv::fillConvexPoly(mask, Rounded(polygon, area.tl()), cv::Scalar(255), cv::LINE_AA);
    cv::Mat roi = frame(area);
    cv::Mat dark;
    roi.convertTo(dark, -1, factor);
    dark.copyTo(roi, mask);
}

// Smears `area` of the frame along `motion` over `length` pixels.
void Smear(cv::Mat& frame, const cv::Rect& area, const cv::Point2d& motion, double length)
{
    // The kernel side is odd so the line can be centred. For example, length 3.4 gives half 2 and
    // a 5×5 kernel, with a line running 1.7 px each way along `motion`.
    const int half = static_cast<int>(std::ceil(length / 2));
    const int size = 2 * half + 1;
    cv::Mat kernel(size, size, CV_32F, cv::Scalar(0));
    // This floor keeps a zero motion from dividing by zero.
    const double norm = std::max(cv::norm(motion), 1e-9);
    const cv::Point2d d = motion * (length / 2 / norm);
    const cv::Point2d c(half, half);
    cv::line(kernel, c - d, c + d, cv::Scalar(1), 1, cv::LINE_AA);
    // Normalising to a sum of 1 keeps the smeared area's brightness. Filtering in place on the ROI
    // uses replicated edges rather than pixels outside the area.
    kernel /= cv::sum(kernel)[0];
    cv::Mat roi = frame(area);
    cv::filter2D(roi, roi, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}

// This is the character height as a share of plate height, by layout; it gives char_px.
double CharShare(plate_layout layout)
{
    return layout == plate_layout::us ? 0.52 : layout == plate_layout::ru ? 0.76 : 0.72;
}

} // namespace

// Members are built in declaration order, so mBackdrop can use mCamera. The sensor stream (fork
// 200) and light phase (fork 300) are separate streams drawn from the same seed.
scene_renderer::scene_renderer(const scene_options& options, const scene_plan& plan)
    : mOptions(options)
    , mPlan(plan)
    , mCamera(options.width, options.height)
    , mBackdrop(BuildBackdrop(mCamera, options))
    , mExposure(ExposureOf(options.level))
    , mSensor(scene_random(options.seed).fork(200))
{
    mLightPhase = scene_random(options.seed).fork(300).uniform(0, 2 * std::numbers::pi);
}

// Returns a multiplier near 1 that is applied at the end of render.
double scene_renderer::sceneLight(double t) const
{
    switch (mOptions.level) {
    case difficulty::easy:
        return 1 + 0.04 * std::sin(2 * std::numbers::pi * t / 9 + mLightPhase);
    case difficulty::normal:
        return 1 + 0.12 * std::sin(2 * std::numbers::pi * t / 7 + mLightPhase);
    case difficulty::hard:
        break;
    }
    // Dusk falls over the clip while clouds pass.
    const double length = std::max(1.0, static_cast<double>(mPlan.frames) / mOptions.fps);
    return (1 - 0.5 * t / length) * (1 + 0.12 * std::sin(2 * std::numbers::pi * t / 3 + mLightPhase));
}

// Textures are painted on first request and reused for every later frame until render erases them.
const vehicle_textures& scene_renderer::texturesOf(const planned_vehicle& v)
{
    auto it = mTextures.find(v.id);
    if (it == mTextures.end())
        it = mTextures.emplace(v.id, PaintVehicle(v)).first;
    return it->second;
}

void scene_renderer::drawVehicle(cv::Mat& frame, const planned_vehicle& v, const vehicle_view& view, double blur,
                                 const cv::Point2d& motion)
{
    const vehicle_textures& t = texturesOf(v);
    for (const face_view& face : view.faces) {
        switch (face.kind) {
        case face_kind::front:
            t.front.draw(frame, face.corners);
            break;
        case face_kind::rear:
            t.rear.draw(frame, face.corners);
            break;
        case face_kind::right:
            t.right.draw(frame, face.corners);
            break;
        case face_kind::left:
            t.left.draw(frame, face.corners);
            break;
        case face_kind::roof:
            // A roof is filled with a flat colour only when the textures say the body is solid.
            if (t.solid)
                cv::fillConvexPoly(frame, Rounded(Polygon(face.corners)), t.roof, cv::LINE_AA);
            break;
        }
    }
    if (view.plate)
        t.plate.draw(frame, *view.plate);
    // Blur under one pixel is skipped. The area is grown by the blur so the smear can spread past
    // the outline.
    if (blur >= 1.0) {
        const cv::Rect area = Around(view.outline, frame.size(), static_cast<int>(std::ceil(blur)));
        if (!area.empty())
            Smear(frame, area, motion, blur);
    }
}

// Returns the share of the plate's pixels left uncovered once every nearer outline is filled with
// 0. For example, 100 plate pixels with 30 covered gives 0.7.
double scene_renderer::visibleShare(const quad& plate, const std::vector<const std::vector<cv::Point2d>*>& nearer)
{
    const std::vector<cv::Point2d> polygon = Polygon(plate);
    // The area is clipped to a 32768-pixel square rather than the frame; plates reach here only
    // with all corners inside the frame.
    const cv::Rect area = Around(polygon, cv::Size(1 << 15, 1 << 15), 0);
    if (area.empty())
        return 0;
    cv::Mat mask(area.size(), CV_8U, cv::Scalar(0));
    cv::fillConvexPoly(mask, Rounded(polygon, area.tl()), cv::Scalar(255));
    const int whole = cv::countNonZero(mask);
    if (whole == 0)
        return 0;
    for (const std::vector<cv::Point2d>* outline : nearer)
        cv::fillConvexPoly(mask, Rounded(*outline, area.tl()), cv::Scalar(0));
    return static_cast<double>(cv::countNonZero(mask)) / whole;
}

frame_sightings scene_renderer::render(int index, cv::Mat& frame)
{
    const double dt = 1.0 / mOptions.fps;
    const double t = index * dt;
    mBackdrop.road.copyTo(frame);
    const cv::Rect2d screen(0, 0, frame.cols, frame.rows);

    std::vector<drawable> order;
    for (const planned_vehicle& v : mPlan.vehicles) {
        // A vehicle whose leave time has passed can never show again, so its textures are freed.
        if (v.leave() < t) {
            mTextures.erase(v.id);
            continue;
        }
        if (!OnPath(v, t))
            continue;
        vehicle_view view = ViewVehicle(v, t, mCamera);
        // A vehicle is skipped when no face shows or its box misses the screen.
        if (view.faces.empty() || (view.box & screen).area() <= 0)
            continue;
        // Shadows are darkened before any vehicle is drawn, so they lie under every vehicle.
        Darken(frame, ShadowOf(v, t, mCamera), 0.55);
        drawable d{view.distance, &v, nullptr, std::move(view), {}};
        d.outlines.push_back(d.view.outline);
        order.push_back(std::move(d));
    }
    for (const prop& p : mBackdrop.props) {
        drawable d{p.distance, nullptr, &p, {}, {}};
        for (const quad& part : p.parts)
            d.outlines.push_back(Polygon(part));
        order.push_back(std::move(d));
    }
    // Farthest first, so nearer things paint over farther ones. On equal distances the stable sort
    // keeps vehicles, in plan order, ahead of props.
    std::stable_sort(order.begin(), order.end(),
                     [](const drawable& a, const drawable& b) { return a.distance > b.distance; });

    const double light = sceneLight(t);
    frame_sightings seen;
    seen.index = index;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const drawable& d = order[i];
        if (d.thing != nullptr) {
            for (std::size_t k = 0; k < d.thing->parts.size(); ++k)
                cv::fillConvexPoly(frame, Rounded(Polygon(d.thing->parts[k])), d.thing->colours[k], cv::LINE_AA);
            continue;
        }
        const planned_vehicle& v = *d.vehicle;
        cv::Point2d motion(0, 0);
        // Motion stays zero when the vehicle was not on its path a frame earlier, as on its first
        // frame.
        if (OnPath(v, t - dt)) {
            const vehicle_view before = ViewVehicle(v, t - dt, mCamera);
            // The plate's own motion where both frames show it: the box
            // also grows and shrinks as faces come into view.
            if (d.view.plate && before.plate)
                motion = ((*d.view.plate)[0] + (*d.view.plate)[2]) * 0.5 - ((*before.plate)[0] + (*before.plate)[2]) * 0.5;
            else if (!before.faces.empty())
                motion = (d.view.box.tl() + d.view.box.br()) * 0.5 - (before.box.tl() + before.box.br()) * 0.5;
        }
        // Pixels per frame divided by dt gives pixels per second, and times the exposure gives
        // pixels smeared.
        const double blur = cv::norm(motion) / dt * mExposure;
        drawVehicle(frame, v, d.view, blur, motion);

        vehicle_sighting s;
        s.id = v.id;
        s.box = d.view.box & screen;
        s.driver_seat = d.view.driver_seat;
        s.passenger_seat = d.view.passenger_seat;
        if (d.view.plate) {
            const quad& q = *d.view.plate;
            // A plate is reported only when all four corners lie inside the frame.
            const bool inside = std::all_of(q.begin(), q.end(), [&](const cv::Point2d& p) {
                return p.x >= 0 && p.y >= 0 && p.x <= frame.cols - 1 && p.y <= frame.rows - 1;
            });
            if (inside) {
                std::vector<const std::vector<cv::Point2d>*> nearer;
                // Everything after i in the far-to-near order is drawn over this vehicle, so it
                // can hide the plate.
                for (std::size_t j = i + 1; j < order.size(); ++j) {
                    for (const std::vector<cv::Point2d>& outline : order[j].outlines)
                        nearer.push_back(&outline);
                }
                plate_sighting p;
                p.corners = q;
                // Opposite edges are averaged: 0–1 and 3–2 for width, 0–3 and 1–2 for height.
                p.width_px = (cv::norm(q[1] - q[0]) + cv::norm(q[2] - q[3])) / 2;
                p.height_px = (cv::norm(q[3] - q[0]) + cv::norm(q[2] - q[1])) / 2;
                p.char_px = p.height_px * CharShare(v.format->layout);
                p.visible = visibleShare(q, nearer);
                p.blur_px = blur;
                const cv::Point2d mid = (q[0] + q[2]) * 0.5;
                p.light = mBackdrop.light.at<cv::Vec3b>(static_cast<int>(mid.y), static_cast<int>(mid.x))[0] / 128.0 *
                          light;
                const double nominal = v.format->width_m / v.format->height_m;
                // This is the seen aspect over the plate's real aspect, so a face-on plate gives
                // 1. For example, seen 60×30 px with a nominal 4 gives 0.5.
                const double obliqueness = p.height_px > 0 ? p.width_px / p.height_px / nominal : 0;
                // A plate counts as readable only if every threshold holds and the dirt is below
                // the level that hides the text.
                p.readable = p.char_px >= kReadableCharPx && obliqueness >= kReadableObliqueness &&
                             p.visible >= kReadableVisible && p.blur_px <= kReadableBlurShare * p.char_px &&
                             p.light >= kReadableLight && v.dirt < kHeavyDirt;
                s.plate = p;
            }
        }
        seen.vehicles.push_back(std::move(s));
    }
    // Sightings were gathered in draw order and are returned in id order.
    std::sort(seen.vehicles.begin(), seen.vehicles.end(),
              [](const vehicle_sighting& a, const vehicle_sighting& b) { return a.id < b.id; });

    // Each pixel becomes pixel × map / 128 × light, saturated to 8 bits.
    cv::multiply(frame, mBackdrop.light, frame, light / 128.0);
    // One precomputed noise pair is drawn per call, so the noise depends on how many frames were
    // rendered before.
    const std::size_t k = mSensor.below(mBackdrop.noise_up.size());
    cv::add(frame, mBackdrop.noise_up[k], frame);
    cv::subtract(frame, mBackdrop.noise_down[k], frame);
    return seen;
}

} // namespace plenar_scenes
