// The command line of plenar-scenes:
//
//   plenar-scenes [options]
//
// Options take their value as the next word or after '=' ("--seed 7",
// "--seed=7"). Every fault is a usage_error whose text says what is wrong;
// the caller prints it on one line and exits with kExitUsage.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plenar_scenes {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // an output could not be written or encoded
constexpr int kExitUsage = 2;   // the command line is wrong

constexpr int kMaxWidth = 1920;
constexpr int kMaxHeight = 1080;
constexpr int kMinWidth = 160;
constexpr int kMinHeight = 120;
constexpr int kFontCount = 3; // --font 1..3; 0 chooses per plate

enum class difficulty { easy, normal, hard };

class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct scene_options {
    bool help = false;
    bool version = false;
    std::string out = ".";
    std::uint64_t seed = 1;
    int width = 1280;
    int height = 720;
    int fps = 25;
    std::optional<double> duration; // seconds; neither given: 10 s
    std::optional<int> vehicles;    // the clip lasts until they all passed
    difficulty level = difficulty::normal;
    int font = 0;
};

// `args` without the program name.
scene_options ParseOptions(const std::vector<std::string>& args);

// The --help text.
std::string HelpText();

const char* DifficultyName(difficulty level);

} // namespace plenar_scenes
