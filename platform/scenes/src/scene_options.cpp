/*
 * Parses command-line arguments into scene_options. Each option is one row of kOptions: a name,
 * whether it takes a value, and a setter that checks the text and throws usage_error when it is
 * malformed or out of range. ParseOptions finds each argument's row, takes its value from
 * "--name=value" or the next argument, and calls the setter in argument order, so a repeated
 * option keeps its last value. The check that spans two options runs after the loop.
 */
#include "scene_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plenar_scenes {

namespace {

// What each option sets; one table serves the parser and the value check.
using setter = void (*)(scene_options&, const std::string&);

// takes_value decides whether the parser collects a value; options without one get an empty
// string.
struct option_entry {
    const char* name;
    bool takes_value;
    setter set;
};

template <typename T>
T WholeNumber(const std::string& option, const std::string& text, T low, T high)
{
    // The whole text must parse and lie within low and high, both inclusive: "25x" fails because
    // from_chars stops at 'x', "-1" fails for an unsigned type, and "121" fails the --fps range.
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw usage_error(option + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

void SetSize(scene_options& o, const std::string& text)
{
    // Splits at the first 'x': "1280x720" gives 1280 and 720; "1280x720x2" leaves "720x2", which
    // from_chars does not consume fully, so it is rejected, as are odd sizes such as 1281x720.
    const std::string::size_type x = text.find('x');
    const std::string bad = "--size must be WIDTHxHEIGHT, even numbers from " + std::to_string(kMinWidth) + "x" +
                            std::to_string(kMinHeight) + " to " + std::to_string(kMaxWidth) + "x" +
                            std::to_string(kMaxHeight) + ", not \"" + text + "\"";
    if (x == std::string::npos)
        throw usage_error(bad);
    int w = 0;
    int h = 0;
    const std::string ws = text.substr(0, x);
    const std::string hs = text.substr(x + 1);
    const auto [we, wErr] = std::from_chars(ws.data(), ws.data() + ws.size(), w);
    const auto [he, hErr] = std::from_chars(hs.data(), hs.data() + hs.size(), h);
    if (ws.empty() || hs.empty() || wErr != std::errc() || hErr != std::errc() || we != ws.data() + ws.size() ||
        he != hs.data() + hs.size() || w < kMinWidth || w > kMaxWidth || h < kMinHeight || h > kMaxHeight ||
        w % 2 != 0 || h % 2 != 0)
        throw usage_error(bad);
    o.width = w;
    o.height = h;
}

void SetDuration(scene_options& o, const std::string& text)
{
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod accepts forms such as "2.5" and "1e1"; isfinite rejects infinities and NaN, and the
    // end check rejects trailing text.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > 3600)
        throw usage_error("--duration must be a number of seconds above 0 and at most 3600, not \"" + text + "\"");
    o.duration = seconds;
}

void SetDifficulty(scene_options& o, const std::string& text)
{
    constexpr difficulty kLevels[] = {difficulty::easy, difficulty::normal, difficulty::hard};
    for (const difficulty level : kLevels) {
        // Names are compared through DifficultyName, so each level's spelling lives in one place.
        if (text == DifficultyName(level)) {
            o.level = level;
            return;
        }
    }
    throw usage_error("--difficulty must be easy, normal or hard, not \"" + text + "\"");
}

// "--help" must stay first, since ParseOptions maps "-h" to kOptions[0]. --font accepts 0, which
// the help text gives as choosing a font per plate.
const option_entry kOptions[] = {
    {"--help", false, [](scene_options& o, const std::string&) { o.help = true; }},
    {"--version", false, [](scene_options& o, const std::string&) { o.version = true; }},
    {"--out", true,
     [](scene_options& o, const std::string& v) {
         if (v.empty())
             throw usage_error("--out must name a directory");
         o.out = v;
     }},
    {"--seed", true,
     [](scene_options& o, const std::string& v) {
         o.seed = WholeNumber<std::uint64_t>("--seed", v, 0, UINT64_MAX);
     }},
    {"--size", true, SetSize},
    {"--fps", true, [](scene_options& o, const std::string& v) { o.fps = WholeNumber("--fps", v, 1, 120); }},
    {"--duration", true, SetDuration},
    {"--vehicles", true,
     [](scene_options& o, const std::string& v) { o.vehicles = WholeNumber("--vehicles", v, 1, 1000); }},
    {"--difficulty", true, SetDifficulty},
    {"--font", true, [](scene_options& o, const std::string& v) { o.font = WholeNumber("--font", v, 0, kFontCount); }},
};

} // namespace

const char* DifficultyName(difficulty level)
{
    // normal leaves the switch and reaches the return below, as does any value outside the three.
    switch (level) {
    case difficulty::easy:
        return "easy";
    case difficulty::hard:
        return "hard";
    case difficulty::normal:
        break;
    }
    return "normal";
}

scene_options ParseOptions(const std::vector<std::string>& args)
{
    scene_options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::string::size_type eq = arg.find('=');
        // Without '=', find returns npos and substr keeps the whole argument as the name.
        const std::string name = arg.substr(0, eq);
        const option_entry* entry = nullptr;
        for (const option_entry& e : kOptions) {
            if (name == e.name)
                entry = &e;
        }
        // "-h" is the one short alias; any other name not in the table fails next, as an unknown
        // option when it starts with '-' and as a stray argument otherwise.
        if (name == "-h")
            entry = &kOptions[0];
        if (entry == nullptr)
            throw usage_error(arg.starts_with("-") ? "unknown option " + name : "unexpected argument \"" + arg + "\"");
        std::string value;
        if (entry->takes_value) {
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next argument becomes the value even when it starts with '-', so "--out
                // --help" names the output directory "--help".
                value = args[++i];
            } else {
                throw usage_error(name + " needs a value");
            }
        } else if (eq != std::string::npos) {
            throw usage_error(name + " takes no value");
        }
        entry->set(options, value);
    }
    // This runs after every argument is read, so the order of --duration and --vehicles does not
    // matter.
    if (options.duration && options.vehicles)
        throw usage_error("give --duration or --vehicles, not both");
    return options;
}

std::string HelpText()
{
    // The ranges printed here restate the checks above (fps 1..120, duration up to 3600, vehicles
    // 1..1000), so changing one means changing the other.
    return "usage: plenar-scenes [options]\n"
           "Renders a synthetic traffic scene seen by a fixed camera over a road, with its\n"
           "ground truth and a detection script for the recognition stand-in.\n"
           "\n"
           "  --out DIR            write DIR/scene.mp4, DIR/scene.avi, DIR/truth.jsonl and\n"
           "                       DIR/detections.jsonl (default: the working directory;\n"
           "                       created when missing)\n"
           "  --seed N             the scene's seed, 0..2^64-1 (default 1): the same seed and\n"
           "                       options give the same scene\n"
           "  --size WxH           frame size, even numbers from 160x120 to 1920x1080\n"
           "                       (default 1280x720)\n"
           "  --fps N              frames per second, 1..120 (default 25)\n"
           "  --duration SECONDS   length of the clip, above 0, at most 3600 (default 10)\n"
           "  --vehicles N         instead of --duration: N vehicles (1..1000), the clip lasts\n"
           "                       until the last has left\n"
           "  --difficulty LEVEL   easy, normal (default) or hard: noise, blur, dirt, shadows\n"
           "                       and light changes grow with it\n"
           "  --font N             plate font: 0 chooses one per plate (default), 1 simplex,\n"
           "                       2 duplex, 3 complex\n"
           "  --version            print the version and exit\n"
           "  -h, --help           print this help and exit\n"
           "\n"
           "Exit status: 0 done, 1 an output could not be written or encoded, 2 bad options.\n";
}

} // namespace plenar_scenes
