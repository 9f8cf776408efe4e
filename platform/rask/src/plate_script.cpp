/*
 * Turns a plate script into the detections a scripted backend reports at a time-stamp, and checks
 * what a script supplies. MakeVehiclePath checks a vehicle's specification and fills a
 * vehicle_path, whose at method interpolates position and width linearly between start and end
 * over its duration. platesAt reports the plates fixed at exactly that time-stamp, followed by
 * every vehicle whose path covers it. CheckPlate and MakeVehiclePath return an empty string when
 * the input is accepted and a text describing the first problem otherwise.
 */
#include "plate_script.h"

#include "vehicle_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rask_internal {

namespace {

bool Coordinate(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kCoordinateLimit;
}

int32_t Pixel(double v)
{
    // Clamped before rounding so the conversion to int32_t stays in range.
    return static_cast<int32_t>(std::lround(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)));
}

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

} // namespace

bool vehicle_path::at(uint64_t ts, plate_detection& out) const
{
    // Written as ts - from rather than from + duration so no sum can overflow; the range includes
    // both ends.
    if (ts < from || ts - from > duration)
        return false;
    // Example: from 1000000, duration 2000000 and ts 2000000 give t = 0.5, the midpoint with the
    // mean width; duration 0 matches only ts == from, at the start.
    const double t = duration != 0 ? static_cast<double>(ts - from) / static_cast<double>(duration) : 0.0;
    const double cx = start[0] + (end[0] - start[0]) * t;
    const double cy = start[1] + (end[1] - start[1]) * t;
    const double w = width[0] + (width[1] - width[0]) * t;
    const double h = w * aspect;

    // Every other field comes from the scripted look; only the position and vehicle box depend on
    // ts.
    out = look;
    const double left = cx - w / 2, right = cx + w / 2, top = cy - h / 2, bottom = cy + h / 2;
    const double corners[8] = {left, top, right, top, right, bottom, left, bottom};
    std::copy(std::begin(corners), std::end(corners), out.quad);
    const vehicle_extent car = VehicleAroundPlate(cx, cy, w);
    out.vehicle[0] = Pixel(car.left);
    out.vehicle[1] = Pixel(car.top);
    out.vehicle[2] = Pixel(car.right);
    out.vehicle[3] = Pixel(car.bottom);
    return true;
}

void plate_script::platesAt(uint64_t ts, std::vector<plate_detection>& out) const
{
    if (auto it = plates.find(ts); it != plates.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
    plate_detection plate;
    for (const vehicle_path& vehicle : vehicles) {
        if (vehicle.at(ts, plate))
            out.push_back(plate);
    }
}

std::string CheckPlate(const plate_detection& plate)
{
    for (const double v : plate.quad) {
        if (!Coordinate(v))
            return "corner coordinate " + Number(v) + " outside -32767..32767";
    }
    for (const int32_t v : plate.vehicle) {
        if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
            return "vehicle coordinate " + std::to_string(v) + " outside 16 bits";
    }
    return {};
}

std::string MakeVehiclePath(const vehicle_spec& spec, const plate_detection& look, vehicle_path& out)
{
    for (const double v : {spec.start[0], spec.start[1], spec.end[0], spec.end[1]}) {
        if (!Coordinate(v))
            return "position " + Number(v) + " outside -32767..32767";
    }
    const double w0 = spec.width[0];
    // A second width of 0 keeps the plate's width constant.
    const double w1 = spec.width[1] != 0.0 ? spec.width[1] : spec.width[0];
    for (const double w : {w0, w1}) {
        if (!std::isfinite(w) || w <= 0.0 || w > kCoordinateLimit)
            return "plate width " + Number(w) + " outside 0..32767 (exclusive of 0)";
    }
    const double aspect = spec.aspect != 0.0 ? spec.aspect : kDefaultAspect;
    if (!std::isfinite(aspect) || aspect <= 0.0 || aspect > 10.0)
        return "aspect " + Number(aspect) + " outside 0..10 (exclusive of 0)";

    uint64_t duration = spec.duration;
    if (spec.speed != 0.0) {
        if (spec.duration != 0)
            return "give a speed or a duration, not both";
        if (!std::isfinite(spec.speed) || spec.speed < 0.0)
            return "speed " + Number(spec.speed) + " is not a positive number";
        const double distance = std::hypot(spec.end[0] - spec.start[0], spec.end[1] - spec.start[1]);
        if (distance == 0.0)
            return "start and end are the same point: give a duration instead of a speed";
        // Microseconds for the straight way: a distance of 500 at speed 250 is 2 s, 2000000 us.
        const double us = std::round(distance / spec.speed * 1e6);
        // Written negated so an infinite or NaN result from a tiny speed is refused too.
        if (!(us <= static_cast<double>(kPathDurationMax)))
            return "speed " + Number(spec.speed) + " makes the way longer than 24 hours";
        duration = static_cast<uint64_t>(us);
    } else if (duration == 0) {
        return "give a speed or a duration";
    }
    if (duration > kPathDurationMax)
        return "duration " + std::to_string(duration) + " us is longer than 24 hours";
    // Keeps from + duration representable, so at() covers the whole way.
    if (spec.from > std::numeric_limits<uint64_t>::max() - duration)
        return "the way ends after the largest time-stamp";

    vehicle_path path;
    path.look = look;
    path.from = spec.from;
    path.duration = duration;
    std::copy(std::begin(spec.start), std::end(spec.start), path.start);
    std::copy(std::begin(spec.end), std::end(spec.end), path.end);
    path.width[0] = w0;
    path.width[1] = w1;
    path.aspect = aspect;
    // out is written only after every check has passed.
    out = path;
    return {};
}

} // namespace rask_internal
