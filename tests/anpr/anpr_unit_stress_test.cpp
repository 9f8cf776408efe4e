// One ANPR unit under load, in-process: a source delivering frames as fast
// as it can, alarms from the host's alarm producer, setups and subscriptions
// from host threads, and a shutdown at a random moment; many rounds. Every
// round must end with the unit stopped, every frame, image and blob given
// back, and the frame counters adding up: offered = taken by the worker +
// dropped + still queued (at most the queue's two).
#include "../../plenar/plenar_anpr/src/unit/stats_provider.h"
#include "../../plenar/plenar_anpr/src/unit/unit_create.h"

#include "plenar_host/action_handler.h"
#include "plenar_host/alarm_log.h"
#include "plenar_host/alarm_producer.h"
#include "plenar_host/blob_recorder.h"
#include "plenar_host/link_set.h"
#include "plenar_host/media_server.h"
#include "plenar_host/unit_handler.h"
#include "rask/rask_control.h"
#include "tarvo/alarm_logger_like.h"
#include "tarvo/anpr_scene_producer_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/stats_collector_like.h"
#include "tarvo/support/blob/blob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Tarvo::Support::AnprUnit::Unit__Create;

// A longer wait than the fixture's, for rounds under heavy load.
constexpr auto kWait = 30s;

std::string Conf(const char* activation)
{
    char text[768];
    // Frame size is fixed at 320x240 to match the media source options below; only the activation
    // varies.
    std::snprintf(text, sizeof text,
                  R"({"stream":{"wh":[320,240]},"activation":"%s","engine":{"plate-recognizer":{)"
                  R"("width":{"resolution":[320,240]},"image-azone":{"include-mask":[],"exclude-mask":[],)"
                  R"("resolution":[320,240]},"templates":["ru"]},"plate-detector":{},"plate-tracker":{}}})",
                  activation);
    return text;
}

// Keeps the provider it is given, so the test can read the unit's counters.
class provider_keeper final : public Tarvo::stats_collector_like {
public:
    const void* queryConstLike(const char* name) const override
    {
        return name != nullptr && std::strcmp(name, "stats_collector_like") == 0
                   ? static_cast<const Tarvo::stats_collector_like*>(this)
                   : nullptr;
    }
    void* queryLike(const char* name) override { return const_cast<void*>(queryConstLike(name)); }
    // Only the unit's own stats_provider type is kept; any other provider is refused, and the
    // round asserts one was kept after linking.
    bool setupStatsCollector(Tarvo::stats_provider_like* p) override
    {
        provider = dynamic_cast<Tarvo::Support::AnprUnit::stats_provider*>(p);
        return provider != nullptr;
    }
    void pushStats(const char*) override {}

    Tarvo::Support::AnprUnit::stats_provider* provider = nullptr;
};

// An alarm log that takes its time, so the worker falls behind the source.
class slow_alarm_log final : public Tarvo::alarm_log_like {
public:
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }
    // Each alarm open or close costs 2 ms on the worker, which lets the source outrun it.
    void openAlarm(const char*) override { std::this_thread::sleep_for(2ms); }
    void closeAlarm(const char*) override { std::this_thread::sleep_for(2ms); }
};

struct unit_closer {
    // Destroy rather than delete is how a unit is released, so the unique_ptr below ends the unit
    // through it.
    void operator()(Tarvo::unit_like* unit) const noexcept { unit->destroy(); }
};

TEST(AnprUnitStress, EveryRoundStopsAndGivesBackEverything)
{
    // Baselines taken once; every round must return both counts to them.
    const long blobsAtStart = Tarvo::Support::Internal::BlobLiveCount();
    const std::int64_t imagesAtStart = RaskControlLiveImages();
    constexpr int kRounds = 12;
    std::size_t totalOffered = 0;
    std::size_t totalDropped = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // A per-round seed keeps each round's shutdown moment reproducible.
        std::mt19937 random(0x5eed + round);

        plenar_host::media_source_options options;
        options.width = 320;
        options.height = 240;
        // fps 0 leaves the source unpaced, unlike the fixture's 50.
        options.fps = 0;
        // Rounds 0, 3, 6 and 9 deliver NV12, the others I420.
        options.kind = round % 3 == 0 ? plenar_host::frame_kind::nv12 : plenar_host::frame_kind::i420;
        plenar_host::media_server media(options);
        plenar_host::alarm_producer alarms;
        provider_keeper stats;
        slow_alarm_log alarmLog;
        plenar_host::unit_handler units;
        plenar_host::action_handler actions;
        // Consumers outlive the unit: there is no unsubscribe.
        std::vector<std::unique_ptr<plenar_host::blob_recorder>> consumers;
        for (int i = 0; i < 4; ++i)
            consumers.push_back(std::make_unique<plenar_host::blob_recorder>(i % 2 == 0));

        // Even rounds use image activation, odd rounds alarm activation.
        const std::string conf = Conf(round % 2 == 0 ? "image" : "alarm");
        // The unit is made by calling the factory directly, without loading a deliverable.
        std::unique_ptr<Tarvo::unit_like, unit_closer> unit(Unit__Create("stress", conf.c_str()));
        ASSERT_TRUE(unit);
        plenar_host::link_set links{{"media_server_like", &media},
                                    {"alarm_producer_like", &alarms},
                                    {"stats_collector_like", &stats}};
        ASSERT_TRUE(static_cast<Tarvo::rx_pad_provider_like*>(unit->queryLike("rx_pad_provider_like"))->link(&links));
        // The provider is handed over while linking, so a null here means the unit never
        // registered its counters.
        ASSERT_NE(stats.provider, nullptr);
        static_cast<Tarvo::alarm_logger_like*>(unit->queryLike("alarm_logger_like"))->setupAlarmLogger(&alarmLog);
        auto* tracks = static_cast<Tarvo::anpr_track_producer_like*>(unit->queryLike("anpr_track_producer_like"));
        auto* scenes = static_cast<Tarvo::anpr_scene_producer_like*>(unit->queryLike("anpr_scene_producer_like"));

        unit->startup(&units);
        ASSERT_TRUE(units.waitStarted(unit.get(), kWait));

        std::atomic<bool> stop{false};
        // Repeated setups with the same configuration hit the worker every 3 ms throughout the
        // round, including during and after shutdown.
        std::thread setups([&] {
            while (!stop.load()) {
                unit->setup(&actions, conf.c_str());
                std::this_thread::sleep_for(3ms);
            }
        });
        std::thread subscriptions([&] {
            for (int i = 0; !stop.load(); ++i) {
                // Track and scene subscriptions rotate over the four recorders, offset by one so
                // each pass subscribes them to different recorders.
                tracks->setupAnprTrackProducer(consumers[i % consumers.size()].get());
                scenes->setupAnprSceneProducer(consumers[(i + 1) % consumers.size()].get());
                std::this_thread::sleep_for(1ms);
            }
        });
        // Twenty alarms over seven names, raised at 0, 3, ..., 57 ms.
        for (int i = 0; i < 20; ++i)
            alarms.raiseAfter("alarm-" + std::to_string(i % 7), std::chrono::milliseconds(i * 3));

        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 80)(random)));
        unit->shutdown();
        // The host threads are stopped only after the stop notice, so setups and subscriptions
        // race with the shutdown itself.
        ASSERT_TRUE(units.waitStopped(unit.get(), kWait)) << "onUnitStopped did not arrive";
        stop.store(true);
        setups.join();
        subscriptions.join();
        alarms.stop();

        // The worker and the source are gone: the counters are final.
        const std::size_t offered = stats.provider->getOffered();
        const std::size_t dropped = stats.provider->getDropped();
        const std::size_t taken = stats.provider->getTaken();
        EXPECT_EQ(offered, media.counters().delivered);
        // Checked before the subtraction below, which would wrap around on unsigned values if
        // taken plus dropped exceeded offered.
        ASSERT_LE(dropped + taken, offered);
        // Example: offered 500, dropped 380, taken 119 leaves 1 frame still queued, within the
        // limit of 2.
        EXPECT_LE(offered - dropped - taken, 2u) << "offered " << offered << ", dropped " << dropped << ", taken "
                                                 << taken;
        totalOffered += offered;
        totalDropped += dropped;
        // A second stop notice or any reported failure fails the round.
        EXPECT_EQ(units.count(plenar_host::unit_notice_kind::stopped, unit.get()), 1u);
        EXPECT_TRUE(units.failures(unit.get()).empty());

        // The unit goes before the frame check and before the recorders, so every frame, image and
        // blob it held has been given back when the counts are compared.
        unit.reset();
        EXPECT_TRUE(media.waitAllDestroyed(kWait));
        consumers.clear();
        EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), blobsAtStart) << "a blob was not given back";
        EXPECT_EQ(RaskControlLiveImages(), imagesAtStart) << "an image was not given back";
    }
    // The load is real: the source outran the worker.
    EXPECT_GT(totalDropped, 0u) << "offered " << totalOffered;
}

} // namespace
