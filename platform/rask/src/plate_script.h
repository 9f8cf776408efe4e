// A detection script: what the scripted detection backend "sees" at each
// moment. It holds single plates at exact time-stamps and vehicles that
// drive a plate along a straight line over a span of time; the plates of an
// image are those scripted for its time-stamp plus every vehicle under way
// then.
//
// Script time is the image time-stamp itself (absolute clock), or the time
// since the first image a recogniser processed (relative clock), so that one
// script fits sources whose time-stamps come from the wall clock.
//
// A script is a plain value; the process-wide one lives in script_store.h.
// Every entry was checked when it was made (CheckPlate, MakeVehiclePath), so
// reading a script cannot fail.
#pragma once

#include "plate_detection.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rask_internal {

enum class script_clock { absolute, relative };

// Coordinates of plates, paths and vehicles stay within 16 bits, as the
// plate engine stores them.
constexpr double kCoordinateLimit = 32767.0;
constexpr double kDefaultAspect = 0.22; // plate height over width (a European plate)
constexpr uint64_t kPathDurationMax = 24ull * 3600ull * 1000000ull;

// A plate driven from `start` to `end` (centre of the plate), from script
// time `from` for `duration` microseconds, its width changing evenly from
// `width[0]` to `width[1]`. The vehicle rectangle follows the plate.
struct vehicle_path {
    plate_detection look; // text, character confidences, template
    uint64_t from = 0;
    uint64_t duration = 0;
    double start[2] = {};
    double end[2] = {};
    double width[2] = {};
    double aspect = kDefaultAspect;

    // The plate at script time `ts`; false when the vehicle is not under way
    // then (before `from`, after `from + duration`).
    bool at(uint64_t ts, plate_detection& out) const;
};

// How a vehicle is described before it becomes a path: either a speed in
// pixels per second along the way or a duration (speed 0).
struct vehicle_spec {
    uint64_t from = 0;
    double start[2] = {};
    double end[2] = {};
    double speed = 0.0;
    uint64_t duration = 0;
    double width[2] = {}; // second 0: as the first
    double aspect = 0.0;  // 0: kDefaultAspect
};

struct plate_script {
    script_clock clock = script_clock::absolute;
    std::map<uint64_t, std::vector<plate_detection>> plates; // script time -> plates
    std::vector<vehicle_path> vehicles;

    // Appends the plates of script time `ts` to `out`: the single plates
    // first, then the vehicles in the order they were added.
    void platesAt(uint64_t ts, std::vector<plate_detection>& out) const;
};

// Checks the geometry of a single plate (corners and vehicle rectangle
// within 16 bits). An empty text when it is fine, else the reason.
std::string CheckPlate(const plate_detection& plate);

// Makes a path of `spec` for a plate that looks like `look`. An empty text
// when it is fine, else the reason (out untouched).
std::string MakeVehiclePath(const vehicle_spec& spec, const plate_detection& look, vehicle_path& out);

} // namespace rask_internal
