// A busy scene run through the staged plenar-host: a small plate that races
// towards the camera, two vehicles that pass close to each other on
// neighbouring lanes, and one that drives away fast. Each vehicle must come
// out as exactly one track, reported once when it starts and once when it
// ends, with its text, country and heading.
#include "program_kit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace plenar_host_program_testing {
namespace {

// Times are microseconds since the first frame; the source steps its time
// stamps by exactly one frame, so the scene plays the same however loaded
// the machine is.
constexpr const char* kDetections = R"(# Four vehicles in a 1280 x 720 image at 25 frames per second.
{"kind":"clock","clock":"relative"}
# Towards the camera in 0.6 s: 35 px per frame, four plate heights, the plate triples.
{"kind":"vehicle","from":0,"start":[640,120],"end":[660,640],"duration":600000,"text":"Е777КХ77","width":[40,120],"confidence":0.95,"template":"ru"}
# Two vehicles crossing on neighbouring lanes: their plates overlap for a while.
{"kind":"vehicle","from":1200000,"start":[120,400],"end":[1160,400],"duration":2000000,"text":"M AB 1234","width":70,"confidence":0.95,"template":"de"}
{"kind":"vehicle","from":1200000,"start":[1160,412],"end":[120,412],"duration":2000000,"text":"AB-123-CD","width":70,"confidence":0.95,"template":"fr"}
# Away from the camera in 0.7 s, shrinking as fast.
{"kind":"vehicle","from":3800000,"start":[900,650],"end":[880,150],"duration":700000,"text":"B XY 42","width":[120,40],"confidence":0.95,"template":"de"}
)";

constexpr const char* kPipeline = R"({
  "detections": "traffic-detections.jsonl",
  "units": [
    {
      "name": "cam",
      "bundle": "plenar_anpr",
      "type": "anpr",
      "conf": {
        "stream": {"wh": [1280, 720]},
        "postprocess": 1000,
        "activation": "image",
        "engine": {
          "events": {"scene": false, "track": true},
          "plate-recognizer": {
            "width": {"min": 30, "max": 160, "resolution": [1280, 720]},
            "image-azone": {"include-mask": [], "exclude-mask": [], "resolution": [1280, 720]},
            "validity-min": 45,
            "star-max": 1,
            "templates": ["ru", "de", "fr"]
          },
          "plate-detector": {"image-scale": 100},
          "plate-tracker": {"lost-tout": 1000, "size-min": 0},
          "image-tout": 250
        }
      }
    }
  ],
  "source": {"width": 1280, "height": 720, "format": "i420", "fps": 25, "frames": 160, "ts_step": 40000, "at_end": "idle"},
  "outputs": ["cam"]
}
)";

struct expected_vehicle {
    const char* country2;
    const char* heading;
};

TEST(PlenarHostTrafficScene, EveryVehicleIsOneTrackStartedAndEndedOnce)
{
    temp_dir dir;
    dir.write("traffic-detections.jsonl", kDetections);
    const std::string pipeline = dir.write("traffic-pipeline.json", kPipeline);

    const process_result r = RunHost({pipeline});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> bad;
    const std::vector<Json::Value> lines = ParseJsonLines(r.out, &bad);
    ASSERT_TRUE(bad.empty()) << bad.front();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "summary");
    EXPECT_EQ(lines.back()["ok"], true);

    const std::map<std::string, expected_vehicle> expected = {
        {"Е777КХ77", {"RU", "down"}},
        {"M AB 1234", {"DE", "none"}},
        {"AB-123-CD", {"FR", "none"}},
        {"B XY 42", {"DE", "up"}},
    };
    std::map<std::string, int> starts;
    std::map<std::string, std::vector<Json::Value>> finals;
    for (const Json::Value& line : lines) {
        if (line["type"] != "track")
            continue;
        const std::string text = line["text"].asString();
        if (line["final"].asBool())
            finals[text].push_back(line);
        else
            ++starts[text];
    }
    EXPECT_EQ(finals.size(), expected.size()) << r.out;
    EXPECT_EQ(starts.size(), expected.size()) << r.out;
    for (const auto& [text, want] : expected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(starts[text], 1);
        ASSERT_EQ(finals[text].size(), 1u);
        const Json::Value& t = finals[text].front();
        EXPECT_EQ(t["country2"], want.country2);
        EXPECT_EQ(t["heading"], want.heading);
        EXPECT_GT(t["observations"].asUInt(), 5u);
        EXPECT_LT(t["first_ts"].asUInt64(), t["last_ts"].asUInt64());
    }
}

} // namespace
} // namespace plenar_host_program_testing
