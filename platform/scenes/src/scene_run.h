// One run of the generator: plans the scene, renders every frame, and
// writes the ground truth, the detection script and the video files into
// the output directory.
//
// Runs on the calling thread. Faults come back as run_error with a text for
// the user; nothing else is thrown.
#pragma once

#include "scene_options.h"

#include <stdexcept>
#include <string>

namespace plenar_scenes {

class run_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct run_summary {
    int frames = 0;
    int vehicles = 0;      // that showed
    std::string mp4_codec; // what scene.mp4 holds
    double seconds = 0;    // wall time of the whole run
};

run_summary RunScene(const scene_options& options);

} // namespace plenar_scenes
