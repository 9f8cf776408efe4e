// The plan of a scene: every vehicle that drives through it, what it is
// and looks like, its plate and occupants, and the straight path it drives
// at a steady speed. Lanes keep one speed each and vehicles enter a lane
// with room to spare, so a vehicle never runs into the one ahead; the
// crossing road is planned on its own, so crossing vehicles may pass through
// the main road's traffic (the picture then shows them overlapping).
//
// Built once from the options by PlanScene; read-only afterwards.
#pragma once

#include "plate_formats.h"
#include "scene_options.h"
#include "vehicle_catalog.h"

#include <cstdint>
#include <vector>

namespace plenar_scenes {

enum class heading_kind { toward, away, across };

struct seat {
    bool occupied = false;
    bool belted = false;
};

struct planned_vehicle {
    int id = 0; // 1, 2, ... in the order the vehicles enter
    const class_shape* shape = nullptr;
    const body_colour* colour = nullptr;
    const make_model* model = nullptr;
    const plate_format* format = nullptr;
    plate_number plate;
    int font = 1;       // 1..kFontCount
    double dirt = 0;    // 0 clean .. 1 caked; above kHeavyDirt hides the text
    seat driver;
    seat passenger;
    heading_kind heading = heading_kind::toward;
    // The path of the vehicle's ground centre, in world metres.
    double start_x = 0, start_z = 0;
    double dir_x = 0, dir_z = 1; // unit direction of travel
    double length = 0;           // of the path
    double speed = 1;            // metres per second
    double enter = 0;            // seconds from the clip's start; may be negative
    std::uint64_t looks = 0;     // the seed of its textures

    double leave() const { return enter + length / speed; }
    bool hasWindscreen() const { return shape->windscreen_bottom > 0; }
    bool hasFrontPlate() const { return shape->kind != vehicle_class::motorcycle; }
};

constexpr double kHeavyDirt = 0.6;

struct scene_plan {
    int frames = 0;
    std::vector<planned_vehicle> vehicles; // by id
};

scene_plan PlanScene(const scene_options& options);

const char* HeadingName(heading_kind heading);
const char* FontName(int font);

} // namespace plenar_scenes
