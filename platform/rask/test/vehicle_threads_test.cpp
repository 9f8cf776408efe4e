// Make/model and seat-belt recognisers on the threads of their units, each
// fed the frames its own plate recogniser processed and reading equalised
// copies of the regions in buffers of its own, while another thread keeps
// creating, marking, copying from and freeing images: every copy still reads
// its own vehicle, and the shared record of what each image and each copy
// showed stays consistent and ends with its images.
#include "tracking_probe.h"
#include "vehicle_regions.h"

#include "rask/array.h"
#include "rask/mmr.h"
#include "rask/sbr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tracking_testing;

rask_rect PlateRectOf(const result_view& r)
{
    const auto px = [&](int i) { return static_cast<int32_t>(std::trunc(r.quad[i])); };
    return rask_rect{std::min(px(0), px(6)), std::min(px(1), px(3)), std::max(px(2), px(4)), std::max(px(5), px(7))};
}

// What one worker does with one frame: for each plate read, cut the vehicle
// out of the frame, equalise it into the worker's own buffer and read that
// copy. An empty text when every plate read as its lane's vehicle.
std::string ReadVehicles(const rask_image* image, const std::vector<result_view>& results, obel_object_s* mmr,
                         obel_object_s* sbr, std::vector<uint8_t>& own)
{
    const rask_Array_t plane = PlaneOf(image);
    const rask_size frame{plane.parms.sizes[1], plane.parms.sizes[0]};
    for (const result_view& r : results) {
        const rask_rect plate = PlateRectOf(r);
        rask_rect vehicle{};
        rask_Array_t region{};
        if (RaskVehicleRectFromPlate(&vehicle, &plate, 0, 0, &frame) != 0 ||
            RaskARRAYsliceroi(&region, &plane, &vehicle) != 0)
            return "no region";
        own.resize(static_cast<size_t>(region.parms.sizes[0]) * region.parms.sizes[1]);
        rask_Array_t copy = PlaneOver(own.data(), region.parms.sizes[1], region.parms.sizes[0], region.parms.sizes[1]);
        error_record error;
        const double clip = 4.0;
        const rask_clahe_grid grid{8, 8};
        if (RaskCLAHE(nullptr, &region, &copy, &clip, &grid, &error.record) != 0)
            return error.str();
        region = copy;
        rask_mmr_attr make{}, model{}, cls{};
        if (RaskMMRanalyze(mmr, &region, &make, &model, &cls, &error.record, 0.5) != 0)
            return error.str();
        const std::wstring lane = r.text;
        const std::string expected = "Lane" + std::string(1, static_cast<char>(lane.back()));
        if (make.text == nullptr || expected != make.text)
            return "read " + std::string(make.text != nullptr ? make.text : "nothing") + " for " + expected;
        rask_sbr_seat_t left{}, right{};
        if (RaskSBRanalyze(sbr, &region, &left, &right, &error.record) != 1 || left.status != lane.back() - L'0')
            return "seats of " + expected;
    }
    return {};
}

TEST(VehicleThreadsTest, RecognisersOnTheirOwnThreadsWhileImagesComeAndGo)
{
    RaskControlForgetModules();
    LoadModules({"kov", "kov-eu", "kov-cis", "mmr", "sbr"});
    RaskControlScriptClear();
    const int64_t sighted = RaskControlSightedImages();
    const int64_t derived = RaskControlDerivedPlanes();
    const char* texts[] = {"LANE 0", "LANE 1", "LANE 2"};
    const char* makes[] = {"Lane0", "Lane1", "Lane2"};
    for (int lane = 0; lane < 3; ++lane) {
        rask_script_attributes attributes{};
        attributes.make = {makes[lane], 0.9f};
        attributes.windscreen = 1;
        attributes.left = {{1, 1, 20, 20}, lane, 0.8f};
        attributes.right = {{30, 1, 50, 20}, 0, 0.8f};
        rask_script_vehicle v{};
        v.text = texts[lane];
        v.start[0] = 150;
        v.start[1] = 200 + lane * 220;
        v.end[0] = 1130;
        v.end[1] = 200 + lane * 220;
        v.duration = 2000000;
        v.width[0] = 60;
        v.confidence = 0.98f;
        v.attributes = &attributes;
        error_record error;
        ASSERT_EQ(RaskControlScriptAddVehicle(&v, &error.record), 0) << error.str();
    }

    constexpr int kWorkers = 3;
    std::atomic<int> running{kWorkers};
    std::vector<std::string> failures(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            tracking_probe probe;
            std::vector<uint8_t> own;
            error_record error;
            obel_object_s* mmr = MmrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
            obel_object_s* sbr = SbrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
            {
                plate_session session(probe);
                for (uint64_t ts = 0; ts <= 1000000 && failures[w].empty(); ts += kFrameUs) {
                    const std::vector<result_view> results = session.process(ts);
                    if (results.size() != 3)
                        failures[w] = "not three vehicles at " + std::to_string(ts);
                    else
                        failures[w] = ReadVehicles(session.image, results, mmr, sbr, own);
                }
                session.flush();
            }
            ObelRls(mmr);
            ObelRls(sbr);
            running.fetch_sub(1);
        });
    }
    // Meanwhile: images are marked, copied from and freed, their records
    // and those of the copies with them.
    error_record error;
    std::vector<uint8_t> own(640 * 480);
    rask_Array_t copy = PlaneOver(own.data(), 640, 480, 640);
    const double clip = 2.0;
    const rask_clahe_grid grid{4, 4};
    while (running.load() > 0) {
        rask_image* image = RaskImageCreate(640, 480, 8, 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(RaskControlScriptMarkImage(image, 500000, &error.record), 3) << error.str();
        const rask_Array_t plane = PlaneOf(image);
        EXPECT_EQ(RaskCLAHE(nullptr, &plane, &copy, &clip, &grid, &error.record), 0) << error.str();
        RaskImageRelease(image, 0, 0);
        std::this_thread::yield();
    }
    for (std::thread& t : workers)
        t.join();
    for (int w = 0; w < kWorkers; ++w)
        EXPECT_EQ(failures[w], "") << "worker " << w;
    EXPECT_EQ(RaskControlSightedImages(), sighted);
    EXPECT_EQ(RaskControlDerivedPlanes(), derived);
    EXPECT_EQ(RaskControlLiveObjects("mmr"), 0);
    EXPECT_EQ(RaskControlLiveObjects("sbr"), 0);
    RaskControlScriptClear();
    RaskControlForgetModules();
}

} // namespace
