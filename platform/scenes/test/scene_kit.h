// Test kit for whole scenes: renders a scene once per set of options into a
// scratch directory kept for the whole test program, and reads its files.
#pragma once

#include "program_kit.h"
#include "scene_options.h"

#include <json/json.h>

#include <string>
#include <vector>

namespace plenar_scenes_testing {

struct rendered_scene {
    std::string dir;
    std::string truth;      // the text of truth.jsonl
    std::string detections; // the text of detections.jsonl
    std::vector<Json::Value> truth_lines;
};

// Tiny scenes keep the suite fast: 320x240 unless the options say otherwise.
plenar_scenes::scene_options SmallScene(std::uint64_t seed, double seconds = 1.5);

// The scene of `options` (rendered on first use; later calls share it).
const rendered_scene& Rendered(const plenar_scenes::scene_options& options);

} // namespace plenar_scenes_testing
