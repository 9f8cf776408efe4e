// What stays the same from frame to frame: the road as the camera sees it
// (asphalt, lane markings, a zebra crossing, the crossing road, verges),
// the light across the image (a gradient, a darker corner, the shadow of a
// building), the props at the roadside, and the sensor's noise patterns.
// Built once per scene; the renderer reads it for every frame.
//
// Owned by the renderer; one thread.
#pragma once

#include "road_camera.h"
#include "scene_options.h"
#include "vehicle_pose.h"

#include <opencv2/core.hpp>

#include <vector>

namespace plenar_scenes {

// A thing at the roadside that vehicles pass behind: a pole with a sign.
struct prop {
    double distance;                    // from the lens, metres
    std::vector<quad> parts;            // in the image
    std::vector<cv::Scalar> colours;
};

struct scene_backdrop {
    cv::Mat road;     // CV_8UC3
    cv::Mat light;    // CV_8UC3: 128 is the light of the scene, 64 half of it
    std::vector<cv::Mat> noise_up, noise_down; // CV_8UC3 pairs added and taken away
    std::vector<prop> props;
};

scene_backdrop BuildBackdrop(const road_camera& camera, const scene_options& options);

} // namespace plenar_scenes
