// What one rendered frame shows, as the ground truth and the detection
// script report it: each vehicle on screen with its box, its plate when the
// plate lies wholly inside the frame on a face turned to the camera (with
// how readable it is), and its windscreen seats when the front is seen.
//
// Value types, filled by the renderer and read by the writers.
#pragma once

#include "vehicle_pose.h"

#include <optional>
#include <vector>

namespace plenar_scenes {

struct plate_sighting {
    quad corners;          // top left, top right, bottom right, bottom left
    double width_px = 0;   // mean of the top and bottom edges
    double height_px = 0;  // mean of the left and right edges
    double char_px = 0;    // the height of its characters
    double visible = 1;    // the share not hidden behind something nearer
    double blur_px = 0;    // the length of its motion smear
    double light = 1;      // the light on it, 1 the scene's normal light
    bool readable = false;
};

struct vehicle_sighting {
    int id = 0;
    cv::Rect2d box;        // cut to the frame
    std::optional<plate_sighting> plate;
    std::optional<quad> driver_seat;     // with the front in view
    std::optional<quad> passenger_seat;
};

struct frame_sightings {
    int index = 0;
    std::vector<vehicle_sighting> vehicles; // by id
};

// The readability rule: characters at least this tall, seen at most this
// obliquely, this much of the plate in view, a smear shorter than this share
// of a character, and at least this much light.
constexpr double kReadableCharPx = 10;
constexpr double kReadableObliqueness = 0.45;
constexpr double kReadableVisible = 0.98;
constexpr double kReadableBlurShare = 0.3;
constexpr double kReadableLight = 0.35;

} // namespace plenar_scenes
