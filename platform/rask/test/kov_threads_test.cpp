// Recognisers on threads of their own, as the units of one process run
// them, while a test thread keeps changing the detection script: each
// recogniser reads one consistent script per image, the library's shared
// registries stay consistent, and every reference comes back.
#include "tracking_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tracking_testing;

// Scripts four vehicles, one per lane, then runs three worker threads. Each worker has its own
// tracking_probe and plate_session and processes images from 0 to 3 s. Meanwhile the main thread
// keeps adding script plates until the atomic running count reaches zero. Workers record problems
// in their own string slot instead of asserting, and the main thread checks those slots after join
// together with the library-wide counters.
TEST(KovThreadsTest, RecognisersOnTheirOwnThreadsWhileTheScriptChanges)
{
    RaskControlForgetModules();
    LoadModules({"kov", "kov-eu", "kov-cis"});
    RaskControlScriptClear();
    for (int lane = 0; lane < 4; ++lane) {
        rask_script_vehicle v{};
        v.text = "LANE 1";
        v.start[0] = 100;
        // Lanes lie 150 pixels apart at y 100, 250, 400 and 550, each crossing from x 100 to 1180
        // over 2 s.
        v.start[1] = 100 + lane * 150;
        v.end[0] = 1180;
        v.end[1] = 100 + lane * 150;
        v.duration = 2000000;
        v.width[0] = 60;
        v.confidence = 0.98f;
        error_record error;
        ASSERT_EQ(RaskControlScriptAddVehicle(&v, &error.record), 0) << error.str();
    }

    constexpr int kWorkers = 3;
    std::atomic<int> running{kWorkers};
    std::vector<int> tracksEnded(kWorkers, 0);
    std::vector<std::string> failures(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // Each worker writes only its own slots of tracksEnded and failures, so the shared vectors
        // need no lock.
        workers.emplace_back([&, w] {
            tracking_probe probe;
            {
                plate_session session(probe);
                for (uint64_t ts = 0; ts <= 3000000; ts += kFrameUs) {
                    const std::vector<result_view> results = session.process(ts);
                    // All four scripted vehicles must be seen in every image up to 2 s.
                    if (ts <= 2000000 && results.size() != 4)
                        failures[w] = "not four vehicles at " + std::to_string(ts);
                    for (const result_view& r : results)
                        tracksEnded[w] += r.ended() ? 1 : 0;
                }
                EXPECT_TRUE(session.flush().empty());
            }
            // Checked after the session's scope closes: every user-data reference, held frame and
            // init must have been returned.
            if (probe.liveUdata != 0 || probe.framesHeld() != 0 || probe.inits != probe.finis)
                failures[w] = "references not given back";
            running.fetch_sub(1);
        });
    }
    // Meanwhile: plates far in the future come and go.
    error_record error;
    // Plates at timestamps near 1e9 µs lie far past the 3 s the workers process, so they change
    // the script without changing what the workers see.
    for (uint64_t i = 0; running.load() > 0; ++i) {
        rask_script_plate p = Plate("FUTURE", 640, 360);
        EXPECT_EQ(RaskControlScriptAdd(1000000000 + i, &p, &error.record), 0) << error.str();
        EXPECT_GE(RaskControlLiveObjects("kovens"), 0);
        std::this_thread::yield();
    }
    for (std::thread& t : workers)
        t.join();
    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(failures[w], "") << "worker " << w;
        EXPECT_EQ(tracksEnded[w], 4) << "worker " << w;
    }
    // After join, no "kovens" or "kovres" object and no result info may remain.
    EXPECT_EQ(RaskControlLiveObjects("kovens"), 0);
    EXPECT_EQ(RaskControlLiveObjects("kovres"), 0);
    EXPECT_EQ(RaskControlResultInfosHeld(), 0);
    RaskControlScriptClear();
    RaskControlForgetModules();
}

} // namespace
