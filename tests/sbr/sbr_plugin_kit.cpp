/*
 * Drives one seat-belt unit of the loaded bundle from a gtest fixture. create makes the unit,
 * linkAll connects its input pads to the producer and the statistics collector and subscribes the
 * recorder to its output, and startup then starts it. offer and setup each note how many answers
 * exist before they send, then wait for exactly one more within kWait. The destructor stops the
 * collector before stopAndDestroy; stopAndDestroy clears `unit` first, so teardown runs at most
 * once.
 */
#include "sbr_plugin_kit.h"

#include "tarvo/blob_list_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/tx_pad_provider_like.h"
#include "tarvo/set_like.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace sbr_testing {

std::string SbrConf(int minConf, const std::string& contrast, const std::string& engines)
{
    // Contrast and engines are pasted in as raw JSON text. SbrConf(50) gives {"engines": [],
    // "limits": {"min-conf": 50}}, and with a contrast text the "contrast" member comes first.
    std::string text = "{";
    if (!contrast.empty())
        text += R"("contrast": )" + contrast + ", ";
    text += R"("engines": )" + engines + R"(, "limits": {"min-conf": )" + std::to_string(minConf) + "}}";
    return text;
}

SbrPluginTest::~SbrPluginTest()
{
    // The collector stops and drops its providers before the unit goes, so it never collects from
    // a destroyed unit.
    stats.stop();
    stats.clearProviders();
    if (unit != nullptr)
        stopAndDestroy();
}

bool SbrPluginTest::create(const std::string& conf, const char* name)
{
    unit = loader.createUnit("sbr", name, conf.c_str());
    return unit != nullptr;
}

void SbrPluginTest::linkAll()
{
    links.add("anpr_track_producer_like", &producer);
    links.add("stats_collector_like", &stats);
    auto* rx = face<Tarvo::rx_pad_provider_like>("rx_pad_provider_like");
    // ASSERT_NE only returns from this helper, so a test calling it carries on unless it checks
    // for a fatal failure.
    ASSERT_NE(rx, nullptr);
    EXPECT_TRUE(rx->link(&links));
    auto* tx = face<Tarvo::tx_pad_provider_like>("tx_pad_provider_like");
    ASSERT_NE(tx, nullptr);
    // The output pad is looked up by name among the tx pads and cast, and the recorder becomes its
    // subscriber.
    auto* out = static_cast<Tarvo::anpr_track_producer_like*>(tx->getTxPads()->get("anpr_track_producer_like"));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->setupAnprTrackProducer(&recorder));
}

void SbrPluginTest::start(const std::string& conf)
{
    ASSERT_TRUE(create(conf)) << log.dump();
    linkAll();
    unit->startup(&units);
    ASSERT_TRUE(units.waitStarted(unit, kWait)) << log.dump();
}

void SbrPluginTest::stopAndDestroy()
{
    Tarvo::unit_like* u = unit;
    // Clearing the member first keeps the destructor from tearing the unit down a second time.
    unit = nullptr;
    const std::size_t startedBefore = units.count(plenar_host::unit_notice_kind::started, u);
    const std::size_t stoppedBefore = units.count(plenar_host::unit_notice_kind::stopped, u);
    u->shutdown();
    // A wait is only needed when a start has not yet been matched by a stop. For example, with 1
    // start and 0 stops it waits for the first stop notice.
    if (startedBefore > stoppedBefore && !units.waitStopped(u, kWait, stoppedBefore + 1)) {
        ADD_FAILURE() << "the unit's worker did not stop\n" << log.dump();
        std::fflush(stderr);
        // Ends the process at once, without unwinding, so destroy is never called while the unit's
        // worker is still running.
        std::_Exit(1);
    }
    u->destroy();
}

blob_ptr SbrPluginTest::offer(Tarvo::blob_like* list)
{
    // With 2 lists already recorded, n is 3 and the list this emit produces is at index 2.
    const std::size_t n = recorder.count(plenar_host::event_kind::track) + 1;
    producer.emit(list);
    if (!recorder.waitCount(plenar_host::event_kind::track, n, kWait))
        return {};
    return recorder.blobs(plenar_host::event_kind::track).at(n - 1);
}

blob_ptr SbrPluginTest::offerTrack(const track_spec& spec, Tarvo::blob_like* frame)
{
    // Keeps a frame made here alive until offer returns; a frame the caller passes in stays owned
    // by the caller.
    blob_ptr own;
    if (frame == nullptr) {
        own = MakeFrame(spec.ts);
        frame = own.get();
    }
    const blob_ptr track = MakeTrack(spec);
    const blob_ptr list = MakeList(track.get(), frame);
    return offer(list.get());
}

int SbrPluginTest::setup(const std::string& conf)
{
    const std::size_t n = actions.results(unit).size() + 1;
    unit->setup(&actions, conf.c_str());
    const auto status = actions.waitActionDone(unit, kWait, n);
    EXPECT_TRUE(status.has_value()) << log.dump();
    // On time-out the EXPECT fails and -1 is returned.
    return status.value_or(-1);
}

bool SbrPluginTest::waitLog(int level, const char* function, const std::string& message, std::size_t n)
{
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (log.count(level, function, message) < n) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Polls every 2 ms until enough matching lines appear or kWait has passed.
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::vector<std::string> SbrPluginTest::collect()
{
    const std::size_t before = stats.lines().size();
    stats.collectNow();
    const std::vector<std::string> all = stats.lines();
    // Only the lines added by this collectNow are returned. With 3 lines before and 5 after, the
    // last 2 come back.
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

Tarvo::blob_like* Find(Tarvo::blob_like* list, const char* format)
{
    // `found` starts out null and stays null unless the search stores a blob.
    Tarvo::blob_like* found = nullptr;
    Tarvo::Support::BlobListFindLast(list, format, &found);
    return found;
}

} // namespace sbr_testing
