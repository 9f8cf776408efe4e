// Test kit for driving the real plenar_anpr deliverable through the host
// stand-in: configuration texts, an action handler that can hold the unit's
// worker inside a setup, and a fixture that loads the deliverable, owns the
// host's services and one unit, links them and tears everything down in the
// host's order (alarm producer and statistics first, then the unit, then the
// deliverable).
#pragma once

#include "plenar_host/action_handler.h"
#include "plenar_host/alarm_log.h"
#include "plenar_host/alarm_producer.h"
#include "plenar_host/blob_recorder.h"
#include "plenar_host/bundle_loader.h"
#include "plenar_host/link_set.h"
#include "plenar_host/media_server.h"
#include "plenar_host/stats_collector.h"
#include "plenar_host/unit_handler.h"
#include "plenar_testing/log_capture.h"
#include "tarvo/alarm_logger_like.h"
#include "tarvo/anpr_scene_producer_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/host/alarm_consumer_like.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/host/media_consumer_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/unit_like.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace anpr_testing {

using namespace std::chrono_literals;

// Long enough for a loaded sanitizer build; the waits return as soon as
// what they wait for has happened.
constexpr std::chrono::milliseconds kWait = 20s;

struct conf_options {
    int width = 640;
    int height = 480;
    const char* activation = "image";
    int postprocess = 1000;          // ms
    const char* templates = R"(["ru"])";
};

// An ANPR configuration text.
std::string AnprConf(const conf_options& options = {});

// Microseconds since the Unix epoch, the clock alarms are stamped with.
std::uint64_t NowUs();

// Answers setups like the host's handler, but while closed, answers wait
// inside onActionDone until they are let through: a unit's worker can be
// held inside a setup while the test fills its queues.
class gated_action_handler final : public Tarvo::async_action_handler_like {
public:
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
    void onActionDone(Tarvo::like* unit, Tarvo::async_result_like* result) override;

    // From now on answers wait (those already returned stay returned).
    void close();
    // Lets the next `n` answers (waiting or to come) return.
    void letThrough(std::size_t n);
    // Every answer returns, now and later.
    void open();
    // True once `n` answers have entered onActionDone.
    bool waitEntered(std::size_t n, std::chrono::milliseconds timeout = kWait);
    std::vector<int> statuses() const;

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = true;          // guarded by mMutex
    std::size_t mEntered = 0;   // guarded by mMutex; answers that entered, in order
    std::size_t mAllowed = 0;   // guarded by mMutex; answers with a lower index may return
    std::vector<int> mStatuses; // guarded by mMutex
};

// Whether the plate engine adapter analyses frames yet. Until it does, the
// unit runs its whole frame path but no scene or track comes out, and the
// tests that need results are skipped; set this to true once it analyses.
constexpr bool kEngineAnalyses = true;
constexpr const char* kNoEngineResults = "the plate engine adapter does not analyse frames yet";

// Runs `fn` on a thread of its own; false when it has not returned within
// `timeout` (it is then left running).
bool ReturnsWithin(std::function<void()> fn, std::chrono::milliseconds timeout);

class AnprPluginTest : public ::testing::Test {
protected:
    AnprPluginTest();
    ~AnprPluginTest() override;

    // Makes the unit "cam-1" (or `name`) with `conf`; false when refused.
    bool create(const std::string& conf = AnprConf(), const char* name = "cam-1");
    // Links the unit to the media server, the alarm producer and the
    // statistics collector, hands it the alarm log and subscribes the
    // recorder to its scenes and tracks.
    void linkAll();
    // create + linkAll + startup, waiting for onUnitStarted.
    void start(const std::string& conf = AnprConf());
    // shutdown, waiting for onUnitStopped, then destroy. Fails (and rescues
    // the process) when the worker does not stop.
    void stopAndDestroy();

    template <class Face>
    Face* face(const char* name)
    {
        return static_cast<Face*>(unit->queryLike(name));
    }
    Tarvo::like* identity() { return static_cast<Tarvo::like*>(unit->queryLike("like")); }
    // True once the log holds `n` lines of that level, function and text.
    bool waitLog(int level, const char* function, const std::string& message, std::size_t n = 1,
                 std::chrono::milliseconds timeout = kWait);
    // Returns once the worker has finished everything it took before: a
    // setup overtakes queued frames and alarms, so its answer comes after
    // the task the worker is running now.
    // `conf` is applied by that setup.
    void barrier(const std::string& conf = AnprConf());
    // The statistics lines the collector gets right now.
    std::vector<std::string> collect();
    std::string statsLine(std::size_t offered, std::size_t dropped, const char* name = "cam-1") const;

    plenar_testing::log_capture log;
    plenar_host::bundle_loader loader{"plenar_anpr"};
    plenar_host::media_server media;
    plenar_host::alarm_producer alarms;
    plenar_host::alarm_log alarmLog;
    plenar_host::stats_collector stats;
    plenar_host::unit_handler units;
    plenar_host::action_handler actions;
    plenar_host::action_handler barriers; // answers the setups of barrier()
    plenar_host::blob_recorder recorder;
    plenar_host::link_set links;
    Tarvo::unit_like* unit = nullptr;
};

} // namespace anpr_testing
