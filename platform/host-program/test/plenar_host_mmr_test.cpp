// The installed make/model example: plenar-host runs share/plenar/
// anpr-mmr-pipeline.json from the staged root, an ANPR unit feeding a
// make/model unit made through its node, and every final track line of the
// make/model unit carries the make, model and class of its scripted
// vehicle.
#include "program_kit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace plenar_host_program_testing {
namespace {

struct vehicle_attributes {
    const char* make;
    const char* model;
    const char* vehicleClass;
};

TEST(PlenarHostMakeModel, TheExamplePipelineNamesEveryScriptedVehicle)
{
    const process_result r = RunHost({SharedFile("anpr-mmr-pipeline.json")});
    const std::map<std::string, vehicle_attributes> expected = {
        {"Х123АВ77", {"Lada", "Vesta", "car"}},
        {"B AB 1234", {"Volkswagen", "Transporter", "van"}},
        {"AB-123-CD", {"Renault", "Clio", "car"}},
    };
    std::map<std::string, Json::Value> finals;
    ASSERT_NO_FATAL_FAILURE(ReadFinalTracks(r, "mm", "make", finals));
    ASSERT_EQ(finals.size(), expected.size()) << r.out;
    for (const auto& [text, want] : expected) {
        SCOPED_TRACE(text);
        ASSERT_EQ(finals.count(text), 1u);
        const Json::Value& t = finals[text];
        EXPECT_EQ(t["make"], want.make) << t;
        EXPECT_EQ(t["model"], want.model) << t;
        EXPECT_EQ(t["class"], want.vehicleClass) << t;
        EXPECT_GE(t["make_confidence"].asDouble(), 0.5) << t;
        EXPECT_GE(t["model_confidence"].asDouble(), 0.5) << t;
        EXPECT_GE(t["class_confidence"].asDouble(), 0.5) << t;
        const Json::Value& blobs = t["blobs"];
        ASSERT_GE(blobs.size(), 3u) << t;
        EXPECT_EQ(blobs[0], "ANPR/TRACK");
        EXPECT_EQ(blobs[blobs.size() - 1], "MMR/TRACK") << "appended after the input's blobs";
    }
}

} // namespace
} // namespace plenar_host_program_testing
