// The ground truth of whole scenes: the same seed gives the same bytes,
// another seed another scene, and every file holds together (vehicle lines
// before their frames, frames in order with the clock's time stamps,
// corners of visible plates inside the frame, numbers in their template's
// format).
#include "scene_kit.h"

#include "plate_formats.h"
#include "scene_clock.h"
#include "scene_run.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace plenar_scenes_testing {
namespace {

using plenar_scenes::FindPlateFormat;
using plenar_scenes::FrameMicros;
using plenar_scenes::MatchesPlateFormat;
using plenar_scenes::scene_options;

TEST(SceneTruth, SameSeedGivesTheSameBytes)
{
    // The first scene comes from the shared cache. The second is a fresh RunScene into its own
    // directory, and both files are compared byte for byte.
    const rendered_scene& first = Rendered(SmallScene(5));
    scene_options again = SmallScene(5);
    // These lines only restate values the cached scene is expected to have already. The outputs
    // must therefore still match exactly.
    again.fps = 25; // the same options spelt out: a second, separate run
    again.font = 0;
    plenar_host_program_testing::temp_dir dir;
    again.out = dir.path();
    plenar_scenes::RunScene(again);
    EXPECT_EQ(plenar_host_program_testing::ReadFile(dir.path() + "/truth.jsonl"), first.truth);
    EXPECT_EQ(plenar_host_program_testing::ReadFile(dir.path() + "/detections.jsonl"), first.detections);
}

TEST(SceneTruth, DifferentSeedsGiveDifferentScenes)
{
    // Both scenes come through the cache, and a different seed alone must change the truth text.
    EXPECT_NE(Rendered(SmallScene(5)).truth, Rendered(SmallScene(6)).truth);
}

struct truth_case {
    const char* name;
    scene_options options;
};

void PrintTo(const truth_case& c, std::ostream* os)
{
    *os << c.name;
}

class TruthConsistency : public testing::TestWithParam<truth_case> {};

TEST_P(TruthConsistency, HoldsTogether)
{
    const scene_options& o = GetParam().options;
    const std::vector<Json::Value>& lines = Rendered(o).truth_lines;
    ASSERT_FALSE(lines.empty());
    const Json::Value& head = lines.front();
    EXPECT_EQ(head["type"].asString(), "scene");
    EXPECT_EQ(head["width"].asInt(), o.width);
    EXPECT_EQ(head["height"].asInt(), o.height);
    EXPECT_EQ(head["fps"].asInt(), o.fps);
    EXPECT_EQ(head["epoch_us"].asUInt64(), plenar_scenes::kEpochMicros);
    // This frame count is checked at the end against the number of frame lines actually seen.
    const int frames = head["frames"].asInt();

    std::map<int, Json::Value> vehicles;
    int nextFrame = 0;
    int readable = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Json::Value& line = lines[i];
        const std::string type = line["type"].asString();
        if (type == "vehicle") {
            const int id = line["id"].asInt();
            // emplace returns false in .second when the id is already present, which catches a
            // vehicle listed twice.
            ASSERT_TRUE(vehicles.emplace(id, line).second) << "vehicle " << id << " twice";
            const plenar_scenes::plate_format* format = FindPlateFormat(line["template"].asString());
            ASSERT_NE(format, nullptr) << line;
            EXPECT_TRUE(MatchesPlateFormat(*format, line["plate"].asString())) << line;
            for (const char* key : {"class", "colour", "make", "model"})
                EXPECT_FALSE(line[key].asString().empty()) << key;
            for (const char* seat : {"driver", "passenger"}) {
                const Json::Value& s = line["seats"][seat];
                ASSERT_TRUE(s["occupied"].isBool() && s["belted"].isBool()) << line;
                // "occupied || !belted" refuses only the one bad combination: an empty seat that
                // is belted.
                EXPECT_TRUE(s["occupied"].asBool() || !s["belted"].asBool()) << "an empty seat is not belted";
            }
            continue;
        }
        ASSERT_EQ(type, "frame") << line;
        // Frames must be numbered 0, 1, 2 and so on without gaps. Each time stamp must equal
        // FrameMicros(index, fps).
        ASSERT_EQ(line["index"].asInt(), nextFrame);
        EXPECT_EQ(line["ts"].asUInt64(), FrameMicros(static_cast<std::uint64_t>(nextFrame), static_cast<std::uint64_t>(o.fps)));
        ++nextFrame;
        for (const Json::Value& v : line["vehicles"]) {
            ASSERT_TRUE(vehicles.count(v["id"].asInt())) << "vehicle " << v["id"] << " shown before its line";
            const Json::Value& box = v["box"];
            // The box is read as x0, y0, x1, y1. It must lie within the frame's width and height,
            // with x0 before x1.
            EXPECT_GE(box[0].asDouble(), 0);
            EXPECT_GE(box[1].asDouble(), 0);
            EXPECT_LE(box[2].asDouble(), o.width);
            EXPECT_LE(box[3].asDouble(), o.height);
            EXPECT_LT(box[0].asDouble(), box[2].asDouble());
            const Json::Value& plate = v["plate"];
            if (plate.isNull())
                continue;
            ASSERT_EQ(plate["corners"].size(), 4u);
            for (const Json::Value& c : plate["corners"]) {
                EXPECT_GE(c[0].asDouble(), 0);
                EXPECT_GE(c[1].asDouble(), 0);
                // Corners are pixel positions, so the upper limits are width - 1 and height - 1,
                // not width and height.
                EXPECT_LE(c[0].asDouble(), o.width - 1);
                EXPECT_LE(c[1].asDouble(), o.height - 1);
            }
            // Read as the recogniser reads a quad: top left, top right,
            // bottom right, bottom left.
            const Json::Value& q = plate["corners"];
            EXPECT_LT(q[0][0].asDouble(), q[1][0].asDouble()) << v;
            EXPECT_LT(q[3][0].asDouble(), q[2][0].asDouble()) << v;
            EXPECT_LT(q[0][1].asDouble(), q[3][1].asDouble()) << v;
            EXPECT_LT(q[1][1].asDouble(), q[2][1].asDouble()) << v;
            EXPECT_GE(plate["visible"].asDouble(), 0);
            EXPECT_LE(plate["visible"].asDouble(), 1);
            EXPECT_GT(plate["height_px"].asDouble(), 0);
            // A plate marked readable must have glyphs at least 10 pixels high and must be at
            // least 98% visible.
            if (plate["readable"].asBool()) {
                ++readable;
                EXPECT_GE(plate["char_px"].asDouble(), 10);
                EXPECT_GE(plate["visible"].asDouble(), 0.98);
            }
        }
    }
    EXPECT_EQ(nextFrame, frames);
    EXPECT_FALSE(vehicles.empty());
    // When a vehicle count was asked for, each of those vehicles must get a vehicle line.
    if (o.vehicles) {
        EXPECT_EQ(static_cast<int>(vehicles.size()), *o.vehicles) << "every vehicle asked for shows";
    }
    // Scenes 320 pixels wide may have no readable plate at all, so readable plates are required
    // only from 640 pixels wide.
    if (o.width >= 640) {
        EXPECT_GT(readable, 0) << "a scene this size shows readable plates";
    }
}

// Large enough for plates to come near enough to read; few frames.
scene_options Readable(std::uint64_t seed)
{
    scene_options o = SmallScene(seed, 3);
    o.width = 1280;
    o.height = 720;
    o.fps = 5;
    return o;
}

scene_options WithVehicles(std::uint64_t seed, int count)
{
    scene_options o = SmallScene(seed);
    // The duration is cleared so the vehicle count alone sets the clip's length, matching the
    // command line, which refuses both together.
    o.duration.reset();
    o.vehicles = count;
    o.fps = 10;
    return o;
}

scene_options Hard(std::uint64_t seed)
{
    // A one-second hard scene at 12 fps keeps the case small.
    scene_options o = SmallScene(seed, 1);
    o.level = plenar_scenes::difficulty::hard;
    o.fps = 12;
    return o;
}

// Each instantiation takes its test name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Scenes, TruthConsistency,
                         testing::Values(truth_case{"small", SmallScene(5)}, truth_case{"other_seed", SmallScene(6)},
                                         truth_case{"readable", Readable(3)},
                                         truth_case{"vehicles", WithVehicles(3, 4)}, truth_case{"hard", Hard(11)}),
                         [](const testing::TestParamInfo<truth_case>& info) { return std::string(info.param.name); });

TEST(SceneTruth, VehiclesOfSeveralClassesAndTemplatesShow)
{
    std::set<std::string> classes;
    std::set<std::string> templates;
    scene_options many = WithVehicles(21, 40);
    // Forty vehicles make a long clip. At 4 fps it stays quick to render while still spreading
    // across classes and templates.
    many.fps = 4; // a long clip: few frames keep it quick
    const rendered_scene& scene = Rendered(many);
    for (const Json::Value& line : scene.truth_lines) {
        if (line["type"].asString() == "vehicle") {
            classes.insert(line["class"].asString());
            templates.insert(line["template"].asString());
        }
    }
    // With 40 vehicles, at least 3 classes and 5 templates must appear.
    EXPECT_GE(classes.size(), 3u);
    EXPECT_GE(templates.size(), 5u);
}

} // namespace
} // namespace plenar_scenes_testing
