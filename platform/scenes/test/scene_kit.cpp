/*
 * Renders whole scenes for the tests by calling RunScene in-process and keeps each result for the
 * life of the test program. Scenes are keyed by every option that shapes the output, so calls with
 * equal options share one rendered_scene. Each scene gets a subdirectory of one static temp_dir.
 * Its truth and detections files are read back as text, and the truth is parsed into JSON lines.
 */
#include "scene_kit.h"

#include "scene_run.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace plenar_scenes_testing {

using plenar_host_program_testing::ParseJsonLines;
using plenar_host_program_testing::ReadFile;
using plenar_host_program_testing::temp_dir;

plenar_scenes::scene_options SmallScene(std::uint64_t seed, double seconds)
{
    plenar_scenes::scene_options o;
    o.seed = seed;
    o.width = 320;
    o.height = 240;
    o.duration = seconds;
    return o;
}

const rendered_scene& Rendered(const plenar_scenes::scene_options& options)
{
    static temp_dir root;
    static std::map<std::string, std::unique_ptr<rendered_scene>> scenes;
    // `out` is left out of the key because it is set below. Unset duration and vehicles become 0,
    // and std::to_string prints a duration of 1.5 as "1.500000".
    const std::string key = std::to_string(options.seed) + "-" + std::to_string(options.width) + "x" +
                            std::to_string(options.height) + "-" + std::to_string(options.fps) + "-" +
                            std::to_string(options.duration.value_or(0)) + "-" +
                            std::to_string(options.vehicles.value_or(0)) + "-" +
                            plenar_scenes::DifficultyName(options.level) + "-" + std::to_string(options.font);
    // operator[] inserts a null pointer for a new key, so a null pointer means the scene has not
    // been rendered yet.
    auto& scene = scenes[key];
    if (!scene) {
        plenar_scenes::scene_options o = options;
        o.out = root.path() + "/" + key;
        plenar_scenes::RunScene(o);
        auto r = std::make_unique<rendered_scene>();
        r->dir = o.out;
        r->truth = ReadFile(o.out + "/truth.jsonl");
        r->detections = ReadFile(o.out + "/detections.jsonl");
        std::vector<std::string> bad;
        r->truth_lines = ParseJsonLines(r->truth, &bad);
        if (!bad.empty())
            throw std::runtime_error("truth line is not JSON: " + bad.front());
        scene = std::move(r);
    }
    return *scene;
}

} // namespace plenar_scenes_testing
