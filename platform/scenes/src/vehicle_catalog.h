// What vehicles the scenes hold: the classes with their sizes, the body
// colours, and the makes and models of each class. The names are those the
// ground truth and the detection script carry.
//
// Constant tables; any thread.
#pragma once

#include <span>

namespace plenar_scenes {

enum class vehicle_class { car, van, truck, bus, motorcycle };

struct class_shape {
    vehicle_class kind;
    const char* name;          // "car"
    double length, width, height; // metres
    double plate_height;       // the plate's centre above the ground
    double windscreen_top;     // from the roof, metres
    double windscreen_bottom;  // from the roof, metres; 0: no windscreen
    double weight;             // how often the class comes, relative
};

struct body_colour {
    const char* name;
    unsigned char bgr[3];
};

struct make_model {
    vehicle_class kind;
    const char* make;
    const char* model;
};

std::span<const class_shape> VehicleClasses();
const class_shape& ShapeOf(vehicle_class kind);
std::span<const body_colour> BodyColours();
std::span<const make_model> MakesAndModels();

} // namespace plenar_scenes
