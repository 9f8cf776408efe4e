/*
 * Hands out three constant tables, the vehicle classes with their sizes and weights, the body
 * colours and the makes and models, as spans over static arrays, so callers read them in place
 * without copying. ShapeOf finds one class by a linear search over the class table.
 */
#include "vehicle_catalog.h"

namespace plenar_scenes {

namespace {

// Fields follow class_shape: kind, name, length, width, height, plate height, windscreen top,
// windscreen bottom, weight. The motorcycle's zeros mark it as having no windscreen. The weights
// total 17, so a car counts 10 against 7 for all the others together.
constexpr class_shape kClasses[] = {
    {vehicle_class::car, "car", 4.5, 1.8, 1.5, 0.45, 0.12, 0.68, 10},
    {vehicle_class::van, "van", 5.3, 2.0, 2.3, 0.50, 0.25, 1.05, 3},
    {vehicle_class::truck, "truck", 8.5, 2.5, 3.4, 0.60, 0.55, 1.55, 2},
    {vehicle_class::bus, "bus", 12.0, 2.55, 3.2, 0.55, 0.25, 1.75, 1},
    {vehicle_class::motorcycle, "motorcycle", 2.1, 0.8, 1.4, 0.70, 0, 0, 1},
};

// Channels are in blue, green, red order, as the field name says.
constexpr body_colour kColours[] = {
    {"white", {235, 235, 235}}, {"black", {25, 25, 28}},   {"silver", {190, 188, 185}}, {"grey", {110, 110, 112}},
    {"red", {30, 30, 190}},     {"blue", {160, 70, 30}},   {"green", {50, 120, 40}},   {"yellow", {40, 200, 230}},
    {"orange", {20, 120, 235}}, {"brown", {40, 70, 110}},
};

// Each entry is tied to its class by kind, and every class in the enum has at least one entry
// here.
constexpr make_model kModels[] = {
    {vehicle_class::car, "Skoda", "Octavia"},       {vehicle_class::car, "Volkswagen", "Golf"},
    {vehicle_class::car, "Toyota", "Corolla"},      {vehicle_class::car, "Lada", "Vesta"},
    {vehicle_class::car, "Renault", "Clio"},        {vehicle_class::car, "Volvo", "XC60"},
    {vehicle_class::car, "Ford", "Focus"},          {vehicle_class::car, "Peugeot", "308"},
    {vehicle_class::van, "Ford", "Transit"},        {vehicle_class::van, "Mercedes-Benz", "Sprinter"},
    {vehicle_class::van, "Iveco", "Daily"},         {vehicle_class::van, "Renault", "Master"},
    {vehicle_class::truck, "MAN", "TGX"},           {vehicle_class::truck, "Scania", "R450"},
    {vehicle_class::truck, "Volvo", "FH"},          {vehicle_class::truck, "DAF", "XF"},
    {vehicle_class::bus, "Setra", "S 515"},         {vehicle_class::bus, "MAN", "Lion's City"},
    {vehicle_class::bus, "Solaris", "Urbino"},      {vehicle_class::motorcycle, "Honda", "CB500"},
    {vehicle_class::motorcycle, "Yamaha", "MT-07"},
};

} // namespace

std::span<const class_shape> VehicleClasses()
{
    return kClasses;
}

const class_shape& ShapeOf(vehicle_class kind)
{
    for (const class_shape& c : kClasses) {
        if (c.kind == kind)
            return c;
    }
    // Reached only for a kind outside the five listed, since every enum value has a row; the first
    // row, the car, is returned.
    return kClasses[0];
}

std::span<const body_colour> BodyColours()
{
    return kColours;
}

std::span<const make_model> MakesAndModels()
{
    return kModels;
}

} // namespace plenar_scenes
