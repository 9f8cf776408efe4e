// The three deliverables chained as a host chains them, under load: an ANPR
// unit fed frames as fast as its source can make them (its image queue drops
// most), a make/model unit behind it and a seat-belt unit behind that. Each
// consumer's worker is held inside an emit (by a gated consumer of its
// output) until its queue has overflowed, setups race in from another
// thread, and the units are shut down in a random order at a random moment.
// Every round must end with each unit reporting stopped and every image,
// recognition result and recogniser given back.
#include "plenar_host/action_handler.h"
#include "plenar_host/blob_recorder.h"
#include "plenar_host/bundle_loader.h"
#include "plenar_host/link_set.h"
#include "plenar_host/media_server.h"
#include "plenar_host/stats_collector.h"
#include "plenar_host/unit_handler.h"
#include "plenar_testing/gated_consumer.h"
#include "rask/rask_control.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/tx_pad_provider_like.h"
#include "tarvo/unit_factory_like.h"
#include "tarvo/unit_like.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 60s;

const char* const kAnprConf =
    R"({"stream":{"wh":[640,480]},"activation":"image","engine":{)"
    R"("events":{"scene":false,"track":true},"plate-recognizer":{"width":{"min":40,"max":120,)"
    R"("resolution":[640,480]},"image-azone":{"include-mask":[],"exclude-mask":[],"resolution":[640,480]},)"
    R"("templates":["ru"]},"plate-detector":{},"plate-tracker":{"lost-tout":2000,"size-min":0}}})";
const char* const kMmrConf =
    R"({"engines":[],"limits":{"min-make-conf":50,"min-model-conf":50,"min-class-conf":50}})";

std::string SbrConf(int minConf, bool contrast)
{
    return std::string("{") + (contrast ? R"("contrast":{"clahe":{"clip-limit":2}},)" : "") +
           R"("engines":[],"limits":{"min-conf":)" + std::to_string(minConf) + "}}";
}

// Vehicles in two lanes far apart, one after another in each lane with a
// pause longer than the ANPR unit's lost-tout between them, every other one
// driving towards the camera (its plate moving down the image), each with
// make/model and seats. They move slowly for the frames' time stamps
// (40 ms apart): the ANPR worker sees only a few of the frames, and a plate
// must still be near its last sighting to stay one track.
std::string Script(std::uint64_t startTs, int vehicles)
{
    constexpr std::uint64_t kDuration = 4800000;               // 120 frames
    constexpr std::uint64_t kLanePeriod = kDuration + 2400000; // the lane's last track has ended
    std::string script;
    for (int i = 0; i < vehicles; ++i) {
        const int lane = i % 2;
        const bool down = (i / 2) % 2 == 0;
        const std::uint64_t from = startTs + static_cast<std::uint64_t>(lane) * kLanePeriod / 2 +
                                   static_cast<std::uint64_t>(i / 2) * kLanePeriod;
        char line[768];
        std::snprintf(line, sizeof line,
                      R"({"kind":"vehicle","from":%llu,"start":[%d,%d],"end":[%d,%d],"duration":%llu,)"
                      R"("text":"A%03dBC77","width":80,"aspect":0.5,"template":"ru","make":"Skoda",)"
                      R"("model":"Octavia","class":"car","seatbelt":{"windscreen":true,"left":{"rect":[10,10,80,90],)"
                      R"("status":1,"confidence":0.9},"right":{"rect":[100,10,170,90],"status":2,"confidence":0.6}}})"
                      "\n",
                      static_cast<unsigned long long>(from), 120 + lane * 400, down ? 200 : 330, 120 + lane * 400,
                      down ? 330 : 200, static_cast<unsigned long long>(kDuration), i % 1000);
        script += line;
    }
    return script;
}

using plenar_testing::gated_consumer;

struct unit_entry {
    const char* name;
    Tarvo::unit_like* unit = nullptr;
};

// The dropped count of `name`'s statistics line, -1 when there is none.
long Dropped(plenar_host::stats_collector& stats, const std::string& name)
{
    const std::size_t before = stats.lines().size();
    stats.collectNow();
    const auto lines = stats.lines();
    const std::regex queue("\"name\":\"" + name + R"(".*"queue":\[(\d+),(\d+)\])");
    for (std::size_t i = before; i < lines.size(); ++i) {
        std::smatch m;
        if (std::regex_search(lines[i], m, queue))
            return std::stol(m[2]);
    }
    return -1;
}

bool WaitDropped(plenar_host::stats_collector& stats, const std::string& name)
{
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (Dropped(stats, name) <= 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

template <class Face>
Face* FaceOf(Tarvo::unit_like* unit, const char* name)
{
    return static_cast<Face*>(unit->queryLike(name));
}

TEST(ChainStress, EveryRoundStopsAndGivesBackEverything)
{
    constexpr int kRounds = 3;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);

    plenar_host::bundle_loader anprLib("plenar_anpr");
    plenar_host::bundle_loader mmrLib("plenar_mmr_bundle");
    plenar_host::bundle_loader sbrLib("plenar_sbr_bundle");
    Tarvo::unit_like* node = mmrLib.createUnit("mmr", "mmr-node", "{}");
    ASSERT_NE(node, nullptr);
    auto* mmrFactory = FaceOf<Tarvo::unit_factory_like>(node, "unit_factory_like");
    ASSERT_NE(mmrFactory, nullptr);

    const std::int64_t imagesAtStart = RaskControlLiveImages();
    const std::int64_t objectsAtStart = RaskControlLiveObjects(nullptr);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        constexpr std::uint64_t kStartTs = 1000000;
        char error[OBEL_ERROR_TEXT_SIZE] = {};
        obel_error record{0, 0, sizeof error, error};
        ASSERT_EQ(RaskControlScriptLoadText(Script(kStartTs, 400).c_str(), &record), 0) << error;

        plenar_host::media_source_options options;
        options.width = 640;
        options.height = 480;
        options.fps = 0;
        options.start_ts = kStartTs;
        options.kind = round % 2 == 0 ? plenar_host::frame_kind::i420 : plenar_host::frame_kind::nv12;
        plenar_host::media_server media(options);
        plenar_host::stats_collector stats;
        plenar_host::unit_handler units;
        plenar_host::action_handler actions;
        gated_consumer holdMmr;
        gated_consumer holdSbr;
        // Lists that come out with a make/model and a seat-belt result.
        std::atomic<int> enriched{0};
        std::mutex enrichedMutex;
        std::condition_variable enrichedChanged;
        plenar_host::blob_recorder out(false, [&](plenar_host::event_kind, Tarvo::blob_like* list) {
            Tarvo::blob_like* mmrTrack = nullptr;
            Tarvo::blob_like* vsrTrack = nullptr;
            Tarvo::Support::BlobListFindLast(list, "MMR/TRACK", &mmrTrack, "VSR/TRACK", &vsrTrack);
            if (mmrTrack != nullptr && vsrTrack != nullptr) {
                std::lock_guard lock(enrichedMutex);
                ++enriched;
                enrichedChanged.notify_all();
            }
        });

        unit_entry anpr{"anpr"}, mmr{"mmr"}, sbr{"sbr"};
        anpr.unit = anprLib.createUnit("anpr", anpr.name, kAnprConf);
        mmr.unit = mmrFactory->createUnit("mmr~mmr", mmr.name, kMmrConf);
        sbr.unit = sbrLib.createUnit("sbr", sbr.name, SbrConf(50, true).c_str());
        ASSERT_TRUE(anpr.unit && mmr.unit && sbr.unit);

        plenar_host::link_set anprLinks{{"media_server_like", &media}, {"stats_collector_like", &stats}};
        plenar_host::link_set mmrLinks{{"stats_collector_like", &stats}};
        mmrLinks.chain(FaceOf<Tarvo::tx_pad_provider_like>(anpr.unit, "tx_pad_provider_like")->getTxPads());
        plenar_host::link_set sbrLinks{{"stats_collector_like", &stats}};
        sbrLinks.chain(FaceOf<Tarvo::tx_pad_provider_like>(mmr.unit, "tx_pad_provider_like")->getTxPads());
        ASSERT_TRUE(FaceOf<Tarvo::rx_pad_provider_like>(anpr.unit, "rx_pad_provider_like")->link(&anprLinks));
        ASSERT_TRUE(FaceOf<Tarvo::rx_pad_provider_like>(mmr.unit, "rx_pad_provider_like")->link(&mmrLinks));
        ASSERT_TRUE(FaceOf<Tarvo::rx_pad_provider_like>(sbr.unit, "rx_pad_provider_like")->link(&sbrLinks));
        // Behind the seat-belt unit in the make/model unit's list: the
        // make/model worker is held only after it has passed a report on.
        FaceOf<Tarvo::anpr_track_producer_like>(mmr.unit, "anpr_track_producer_like")->setupAnprTrackProducer(&holdMmr);
        auto* sbrOut = FaceOf<Tarvo::anpr_track_producer_like>(sbr.unit, "anpr_track_producer_like");
        sbrOut->setupAnprTrackProducer(&out);
        sbrOut->setupAnprTrackProducer(&holdSbr);

        // Consumers first, as the host starts them.
        for (unit_entry* e : {&sbr, &mmr, &anpr}) {
            e->unit->startup(&units);
            ASSERT_TRUE(units.waitStarted(e->unit, kWait)) << e->name;
        }

        std::atomic<bool> stopSetups{false};
        std::thread setups([&] {
            for (int i = 0; !stopSetups.load(); ++i) {
                sbr.unit->setup(&actions, SbrConf(40 + i % 30, i % 3 == 0).c_str());
                mmr.unit->setup(&actions, kMmrConf);
                std::this_thread::sleep_for(2ms);
            }
        });

        // The make/model worker is held while the ANPR unit reports on: its
        // queue overflows. Then the seat-belt worker is held while the
        // make/model unit catches up: that queue overflows too. A failed
        // wait skips to the shutdown, which every round reaches.
        [&] {
            ASSERT_TRUE(holdMmr.waitEntered(kWait));
            ASSERT_TRUE(WaitDropped(stats, mmr.name)) << "the make/model queue never overflowed";
            ASSERT_TRUE(holdSbr.waitEntered(kWait));
            holdMmr.open();
            ASSERT_TRUE(WaitDropped(stats, sbr.name)) << "the seat-belt queue never overflowed";
            holdSbr.open();
            // The chain works under the load: a vehicle moving down comes
            // out with its make/model and its seats.
            std::unique_lock lock(enrichedMutex);
            ASSERT_TRUE(enrichedChanged.wait_for(lock, kWait, [&] { return enriched.load() > 0; }))
                << "no list came out with both results";
        }();
        holdMmr.open();
        holdSbr.open();

        // Shut down at a random moment, in a random order.
        const std::size_t passOn = std::uniform_int_distribution<std::size_t>(0, 12)(random);
        out.waitCount(plenar_host::event_kind::track, out.count(plenar_host::event_kind::track) + passOn, 2s);
        std::vector<unit_entry*> order{&anpr, &mmr, &sbr};
        std::shuffle(order.begin(), order.end(), random);
        for (unit_entry* e : order)
            e->unit->shutdown();
        for (unit_entry* e : order) {
            EXPECT_TRUE(units.waitStopped(e->unit, kWait)) << e->name << " did not report stopped";
            EXPECT_EQ(units.count(plenar_host::unit_notice_kind::stopped, e->unit), 1u) << e->name;
            EXPECT_TRUE(units.failures(e->unit).empty()) << e->name;
        }
        stopSetups.store(true);
        setups.join();
        stats.clearProviders();

        // Producers before their consumers.
        for (unit_entry* e : {&anpr, &mmr, &sbr})
            e->unit->destroy();
        EXPECT_TRUE(media.waitAllDestroyed(kWait));
        out.clear();
        EXPECT_EQ(RaskControlLiveImages(), imagesAtStart) << "a frame was not given back";
        EXPECT_EQ(RaskControlLiveObjects("kovres"), 0) << "a recognition result was not given back";
        EXPECT_EQ(RaskControlLiveObjects("kovens"), 0) << "an ensemble was not given back";
        EXPECT_EQ(RaskControlResultInfosHeld(), 0);
        EXPECT_EQ(RaskControlLiveObjects(nullptr), objectsAtStart) << "a recogniser was not released";
    }
    RaskControlScriptClear();
    node->destroy();
}

} // namespace
