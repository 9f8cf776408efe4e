// A make/model unit under load, through the deliverable: a producer offers
// reports far faster than the worker can take them (the worker is held by
// its first consumer call until every report has been offered), setups race
// in from two threads, and the unit is shut down at a random point while all
// of that goes on. Every final report has its vehicle scripted, so the
// recogniser reads and the unit builds results throughout. Afterwards every
// setup has been answered, every report and frame given back and the
// recogniser released.
#include "mmr_plugin_kit.h"

#include "plenar_testing/gated_consumer.h"
#include "rask/rask_control.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace mmr_testing {
namespace {

using plenar_testing::gated_consumer;

using MmrStress = MmrPluginTest;

TEST_F(MmrStress, AFastProducerRacingSetupsAndARandomShutdownLeaveNothingBehind)
{
    constexpr std::size_t kReports = 200;
    constexpr std::size_t kSetupsPerThread = 40;
    const long blobs = Tarvo::Support::Internal::BlobLiveCount();
    const std::int64_t images = RaskControlLiveImages();
    const std::int64_t objects = RaskControlLiveObjects(nullptr);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const std::size_t stopAfter = std::mt19937(seed)() % kReports;

    gated_consumer gate;
    ASSERT_TRUE(create());
    face<Tarvo::anpr_track_producer_like>("anpr_track_producer_like")->setupAnprTrackProducer(&gate);
    linkAll();
    unit->startup(&units);

    std::mutex stopMutex;
    std::condition_variable stopChanged;
    std::size_t offered = 0; // guarded by stopMutex
    std::thread producer([&] {
        for (std::size_t i = 0; i < kReports; ++i) {
            const report_options options{.ts = i + 1, .stat = static_cast<std::uint8_t>(i % 2 == 0 ? 4 : 1)};
            const blob_ptr report = Report(options);
            Script(report.get(), options, {"Skoda", 0.9f, "Octavia", 0.8f, "car", 0.95f});
            source.emit(report.get());
            std::lock_guard lock(stopMutex);
            ++offered;
            stopChanged.notify_all();
        }
    });
    std::vector<std::thread> setups;
    for (int t = 0; t < 2; ++t) {
        setups.emplace_back([&] {
            for (std::size_t i = 0; i < kSetupsPerThread; ++i)
                unit->setup(&actions, "{}");
        });
    }
    std::thread stopper([&] {
        {
            std::unique_lock lock(stopMutex);
            stopChanged.wait(lock, [&] { return offered >= stopAfter; });
        }
        unit->shutdown();
    });

    producer.join();
    gate.open();
    for (auto& t : setups)
        t.join();
    stopper.join();

    // What was still queued at the stop is served after the next startup.
    unit->startup(&units);
    ASSERT_TRUE(actions.waitActionDone(identity(), kWait, 2 * kSetupsPerThread)) << log.dump();
    for (int status : actions.results(identity()))
        EXPECT_TRUE(status == Tarvo::kS_OK || status == Tarvo::kS_BUSY) << status;
    unit->shutdown();

    const auto lines = collect();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(R"({"type":"mmr","name":"mm-1","stat":{"queue":[200,)"), 0u) << lines[0];
    unit->destroy();
    unit = nullptr;
    recorder.clear(); // the recorder kept what reached it

    EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), blobs) << "every report given back";
    EXPECT_EQ(RaskControlLiveImages(), images) << "every frame given back";
    EXPECT_EQ(RaskControlLiveObjects(nullptr), objects) << "the recogniser released";
    EXPECT_EQ(RaskControlSightedImages(), 0);
}

} // namespace
} // namespace mmr_testing
