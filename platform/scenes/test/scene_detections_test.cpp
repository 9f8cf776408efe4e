// The detection script of whole scenes: the recogniser stand-in accepts it,
// and it tells of exactly the readable plates of the ground truth, at the
// frames' time stamps, with their corners, vehicles and seats.
#include "scene_kit.h"

#include "detection_writer.h"

#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace plenar_scenes_testing {
namespace {

using plenar_scenes::scene_options;

// These are the same options as Readable(3) in the truth test. Since Rendered keys scenes by their
// options, the scene is rendered only once per test program. Fifteen frames come from 3 s at 5
// fps.
scene_options Wide() // the same scene as the truth's "readable" case
{
    scene_options o = SmallScene(3, 3);
    o.width = 1280;
    o.height = 720;
    o.fps = 5;
    return o;
}

int BeltStatus(const Json::Value& seat)
{
    // An unoccupied seat counts as empty whatever its "belted" flag says. Only an occupied seat is
    // told apart by its belt.
    return !seat["occupied"].asBool() ? plenar_scenes::kSeatEmpty
           : seat["belted"].asBool()  ? plenar_scenes::kSeatBelted
                                      : plenar_scenes::kSeatUnbelted;
}

TEST(SceneDetections, TheRecogniserStandInLoadsThem)
{
    const rendered_scene& scene = Rendered(Wide());
    char text[OBEL_ERROR_TEXT_SIZE] = {};
    // The buffer and its size go to the loader, which fills the text that is streamed on failure.
    obel_error error{0, 0, sizeof text, text};
    EXPECT_EQ(RaskControlScriptLoad((scene.dir + "/detections.jsonl").c_str(), &error), 0) << text;
    // The loaded script is cleared so later tests do not run with it still in place.
    RaskControlScriptClear();
}

TEST(SceneDetections, TellOfTheReadablePlatesOfTheTruth)
{
    const rendered_scene& scene = Rendered(Wide());
    // The truth's readable plates by (ts, text), and each vehicle's line.
    std::map<int, Json::Value> vehicles;
    // Entries are keyed by (ts, plate text), and the value is the frame's entry for the vehicle
    // plus the vehicle's id. Each readable sighting in a frame is one detection the script must
    // hold.
    std::map<std::pair<std::uint64_t, std::string>, std::pair<Json::Value, int>> readable;
    for (const Json::Value& line : scene.truth_lines) {
        if (line["type"].asString() == "vehicle")
            vehicles[line["id"].asInt()] = line;
        if (line["type"].asString() != "frame")
            continue;
        for (const Json::Value& v : line["vehicles"]) {
            if (!v["plate"].isNull() && v["plate"]["readable"].asBool())
                readable[{line["ts"].asUInt64(), vehicles[v["id"].asInt()]["plate"].asString()}] = {v, v["id"].asInt()};
        }
    }
    ASSERT_FALSE(readable.empty());

    std::vector<std::string> bad;
    // Lines that fail to parse are allowed only if they are empty or are comments starting with
    // '#', such as the two header lines checked in the last test.
    const std::vector<Json::Value> lines = plenar_host_program_testing::ParseJsonLines(scene.detections, &bad);
    for (const std::string& line : bad)
        EXPECT_TRUE(line.empty() || line.front() == '#') << "not JSON: " << line;
    // Equal counts, plus the lookup of every line below, tie the detections to the readable
    // sightings one for one.
    EXPECT_EQ(lines.size(), readable.size());
    int seatsSeen = 0;
    for (const Json::Value& line : lines) {
        EXPECT_EQ(line["kind"].asString(), "plate");
        const auto found = readable.find({line["ts"].asUInt64(), line["text"].asString()});
        ASSERT_NE(found, readable.end()) << line;
        const Json::Value& truthVehicle = found->second.first;
        const Json::Value& about = vehicles[found->second.second];
        for (int i = 0; i < 4; ++i) {
            // The quad is flat, as x0, y0 through x3, y3. Each value must equal the truth corner
            // rounded with lround, so 412.5 becomes 413.
            EXPECT_EQ(line["quad"][2 * i].asInt(), std::lround(truthVehicle["plate"]["corners"][i][0].asDouble()));
            EXPECT_EQ(line["quad"][2 * i + 1].asInt(), std::lround(truthVehicle["plate"]["corners"][i][1].asDouble()));
        }
        EXPECT_EQ(line["template"].asString(), about["template"].asString());
        EXPECT_EQ(line["make"].asString(), about["make"].asString());
        EXPECT_EQ(line["model"].asString(), about["model"].asString());
        EXPECT_EQ(line["class"].asString(), about["class"].asString());
        const Json::Value& belt = line["seatbelt"];
        // Seats are reported only when the windscreen is shown. Driver maps to "left" and
        // passenger to "right".
        if (belt["windscreen"].asBool()) {
            ++seatsSeen;
            EXPECT_EQ(about["heading"].asString(), "toward") << "only a front shows its windscreen";
            EXPECT_EQ(belt["left"]["status"].asInt(), BeltStatus(about["seats"]["driver"]));
            EXPECT_EQ(belt["right"]["status"].asInt(), BeltStatus(about["seats"]["passenger"]));
            for (const char* side : {"left", "right"}) {
                // Each rect is read as two corners: left before right, top before bottom, and
                // neither negative.
                const Json::Value& r = belt[side]["rect"];
                EXPECT_LT(r[0].asInt(), r[2].asInt());
                EXPECT_LT(r[1].asInt(), r[3].asInt());
                EXPECT_GE(r[0].asInt(), 0);
                EXPECT_GE(r[1].asInt(), 0);
            }
        }
    }
    EXPECT_GT(seatsSeen, 0) << "some readable vehicle shows its front seats";
}

TEST(SceneDetections, StateTheClockOfTheirTimeStamps)
{
    const rendered_scene& scene = Rendered(Wide());
    std::istringstream lines(scene.detections);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    // Seed 3 at 1280x720 and 5 fps gives 3 s times 5 = 15 frames. By the second line's formula,
    // frame 1 gets 1000000 + 200000 = 1200000.
    EXPECT_EQ(first.rfind("# plenar-scenes seed 3: 1280x720 at 5 fps, 15 frames", 0), 0u) << first;
    EXPECT_EQ(second, "# ts = epoch_us + round(index * 1000000 / fps), epoch_us 1000000");
}

} // namespace
} // namespace plenar_scenes_testing
