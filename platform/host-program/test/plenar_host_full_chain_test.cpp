// The installed full-chain example: plenar-host runs share/plenar/
// full-chain-pipeline.json from the staged root, an ANPR unit feeding a
// make/model unit feeding a seat-belt unit. Every final track line of the
// seat-belt unit carries the make, model and class of its scripted vehicle;
// those of vehicles moving down the image also carry both front seats, the
// one driving away none.
#include "program_kit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace plenar_host_program_testing {
namespace {

struct seat {
    int status;
    double confidence;
};

struct vehicle {
    const char* make;
    const char* heading;
    std::vector<seat> seats; // driver's first; none for a vehicle moving up
};

TEST(PlenarHostFullChain, TheExamplePipelineReportsMakeModelAndSeats)
{
    const process_result r = RunHost({SharedFile("full-chain-pipeline.json")});
    const std::map<std::string, vehicle> expected = {
        {"Х123АВ77", {"Lada", "down", {{1, 0.92}, {2, 0.81}}}},
        {"B AB 1234", {"Volkswagen", "up", {}}},
        {"AB-123-CD", {"Renault", "down", {{0, 0.95}, {1, 0.66}}}},
    };
    std::map<std::string, Json::Value> finals;
    ASSERT_NO_FATAL_FAILURE(ReadFinalTracks(r, "sb", "seats", finals));
    ASSERT_EQ(finals.size(), expected.size()) << r.out;
    for (const auto& [text, want] : expected) {
        SCOPED_TRACE(text);
        ASSERT_EQ(finals.count(text), 1u);
        const Json::Value& t = finals[text];
        EXPECT_EQ(t["heading"], want.heading) << t;
        EXPECT_EQ(t["make"], want.make) << t;
        const Json::Value& blobs = t["blobs"];
        if (want.seats.empty()) {
            EXPECT_FALSE(t.isMember("seats")) << t;
            ASSERT_GE(blobs.size(), 1u) << t;
            EXPECT_EQ(blobs[blobs.size() - 1], "MMR/TRACK") << t;
            continue;
        }
        const Json::Value& seats = t["seats"];
        ASSERT_EQ(seats.size(), want.seats.size()) << t;
        for (Json::ArrayIndex i = 0; i < seats.size(); ++i) {
            EXPECT_EQ(seats[i]["status"].asInt(), want.seats[i].status) << t;
            EXPECT_NEAR(seats[i]["confidence"].asDouble(), want.seats[i].confidence, 1e-6) << t;
            const Json::Value& box = seats[i]["box"];
            ASSERT_EQ(box.size(), 4u) << t;
            // In frame coordinates: moved by the vehicle region's corner.
            EXPECT_LT(box[0].asInt(), box[2].asInt()) << t;
            EXPECT_LT(box[1].asInt(), box[3].asInt()) << t;
            EXPECT_GE(box[0].asInt(), 40) << t;
            EXPECT_GE(box[1].asInt(), 60) << t;
        }
        // The driver's seat is left of the passenger's.
        EXPECT_LT(seats[0]["box"][0].asInt(), seats[1]["box"][0].asInt()) << t;
        ASSERT_GE(blobs.size(), 4u) << t;
        EXPECT_EQ(blobs[blobs.size() - 2], "MMR/TRACK") << t;
        EXPECT_EQ(blobs[blobs.size() - 1], "VSR/TRACK") << "appended after the input's blobs";
    }
}

} // namespace
} // namespace plenar_host_program_testing
