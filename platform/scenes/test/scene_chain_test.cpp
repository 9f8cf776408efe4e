// The whole chain on a scene: plenar-host plays the scene's clock with the
// installed example pipeline and the scene's detection script, and the
// seat-belt unit's final tracks carry the scene's plates, makes and seats.
#include "scene_kit.h"

#include <gtest/gtest.h>

#include <map>

namespace plenar_scenes_testing {
namespace {

using plenar_host_program_testing::ParseJsonLines;
using plenar_host_program_testing::ReadFile;
using plenar_host_program_testing::RunHost;
using plenar_host_program_testing::SharedFile;
using plenar_host_program_testing::temp_dir;

TEST(SceneChain, FinalTracksCarryTheScenesVehicles)
{
    // Long enough for a vehicle coming toward the camera to be read and then
    // lost for the tracker's time-out, which makes its track final.
    plenar_scenes::scene_options o = SmallScene(3, 5);
    o.width = 1280;
    o.height = 720;
    o.fps = 5;
    const rendered_scene& scene = Rendered(o);
    std::map<std::string, Json::Value> vehicles; // by plate
    for (const Json::Value& line : scene.truth_lines) {
        if (line["type"].asString() == "vehicle")
            vehicles[line["plate"].asString()] = line;
    }

    // The example pipeline, its source set to this scene's clock.
    Json::Value pipeline;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::string text = ReadFile(SharedFile("scenes-chain-pipeline.json"));
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &pipeline, &errors)) << errors;
    Json::Value& source = pipeline["source"];
    source["fps"] = o.fps;
    source["frames"] = scene.truth_lines.front()["frames"].asInt();
    source["start_ts"] = static_cast<Json::UInt64>(scene.truth_lines.front()["epoch_us"].asUInt64());
    source["ts_step"] = 1000000 / o.fps;
    temp_dir dir;
    const std::string description = dir.write("pipeline.json", Json::writeString(Json::StreamWriterBuilder(), pipeline));
    const std::string out = dir.path() + "/out.jsonl";

    const auto r = RunHost({"-o", out, "-d", scene.dir + "/detections.jsonl", description});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int finals = 0;
    int withSeats = 0;
    for (const Json::Value& line : ParseJsonLines(ReadFile(out), nullptr)) {
        if (line["type"].asString() != "track" || !line["final"].asBool())
            continue;
        ++finals;
        const auto v = vehicles.find(line["text"].asString());
        ASSERT_NE(v, vehicles.end()) << "a plate the scene does not hold: " << line;
        EXPECT_EQ(line["make"].asString(), v->second["make"].asString());
        EXPECT_EQ(line["class"].asString(), v->second["class"].asString());
        if (line.isMember("seats")) {
            ++withSeats;
            EXPECT_EQ(v->second["heading"].asString(), "toward");
        }
    }
    EXPECT_GT(finals, 0);
    EXPECT_GT(withSeats, 0);
}

} // namespace
} // namespace plenar_scenes_testing
