/*
 * Supplies the fixture's configuration text, wall-clock timestamps, a gated action handler, a
 * timed-call helper and the fixture's own steps. The gated handler keeps one mutex-guarded state:
 * a count of answers that entered, a count allowed to leave and an open flag, and every change to
 * them wakes the waiters. The fixture's steps run in a fixed order: create, link every face, start
 * and wait for the started notice, then shut down, wait for the stop and destroy. The destructor
 * silences the alarm producer and statistics collector before the unit goes.
 */
#include "anpr_plugin_kit.h"

#include "plenar_host/identity.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/async_result_like.h"

#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

namespace anpr_testing {

// The frame size fills three places: the stream size, the recognizer's width resolution and the
// image zone's resolution, so a 640x480 option yields [640,480] in each.
std::string AnprConf(const conf_options& o)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  R"({"stream":{"wh":[%d,%d]},"postprocess":%d,"activation":"%s",)"
                  R"("engine":{"plate-recognizer":{"width":{"resolution":[%d,%d]},)"
                  R"("image-azone":{"include-mask":[],"exclude-mask":[],"resolution":[%d,%d]},"templates":%s},)"
                  R"("plate-detector":{},"plate-tracker":{}}})",
                  o.width, o.height, o.postprocess, o.activation, o.width, o.height, o.width, o.height, o.templates);
    return text;
}

// Truncates to whole microseconds on the wall clock, unlike the steady clock waitLog uses for its
// deadlines.
std::uint64_t NowUs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// --- gated_action_handler ------------------------------------------------------

const void* gated_action_handler::queryConstLike(const char* name) const
{
    // Both "async_action_handler_like" and "like" get the same interface pointer; a null or any
    // other name gets nullptr.
    if (name != nullptr && (std::strcmp(name, "async_action_handler_like") == 0 || std::strcmp(name, "like") == 0))
        return static_cast<const Tarvo::async_action_handler_like*>(this);
    return nullptr;
}

void* gated_action_handler::queryLike(const char* name)
{
    return const_cast<void*>(queryConstLike(name));
}

void gated_action_handler::onActionDone(Tarvo::like*, Tarvo::async_result_like* result)
{
    // Records the status and index under the lock, wakes waitEntered, then blocks the calling
    // worker on the same condition until the gate lets this index pass; a null result is recorded
    // as -1.
    std::unique_lock<std::mutex> lock(mMutex);
    mStatuses.push_back(result != nullptr ? result->getStat() : -1);
    const std::size_t index = mEntered++;
    mChanged.notify_all();
    // Example: three answers enter while open, then close() sets mAllowed to 3; the fourth has
    // index 3 and waits until letThrough(1) raises mAllowed to 4 or open() is called.
    mChanged.wait(lock, [&] { return mOpen || index < mAllowed; });
}

void gated_action_handler::close()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOpen = false;
    // No notify is needed here: closing only makes the wait condition harder to meet, so no waiter
    // could newly pass.
    mAllowed = mEntered;
}

void gated_action_handler::letThrough(std::size_t n)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAllowed += n;
    }
    mChanged.notify_all();
}

void gated_action_handler::open()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
    }
    mChanged.notify_all();
}

bool gated_action_handler::waitEntered(std::size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // Returns false when fewer than n answers entered within the timeout.
    return mChanged.wait_for(lock, timeout, [&] { return mEntered >= n; });
}

std::vector<int> gated_action_handler::statuses() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStatuses;
}

// --- helpers -------------------------------------------------------------------

bool ReturnsWithin(std::function<void()> fn, std::chrono::milliseconds timeout)
{
    // The promise is shared with the thread so it stays alive after this function returns on a
    // timeout, while the detached thread may still set it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([fn = std::move(fn), done] {
        fn();
        done->set_value();
    }).detach();
    return finished.wait_for(timeout) == std::future_status::ready;
}

// --- the fixture ---------------------------------------------------------------

AnprPluginTest::AnprPluginTest()
{
    // Frames as fast as the unit takes them would make every test a load
    // test; the tests that want that ask for it.
    plenar_host::media_source_options options;
    options.fps = 50;
    media.setOptions(options);
}

AnprPluginTest::~AnprPluginTest()
{
    // Nothing may call into the unit once it is gone.
    alarms.stop();
    stats.stop();
    stats.clearProviders();
    if (unit != nullptr)
        stopAndDestroy();
}

bool AnprPluginTest::create(const std::string& conf, const char* name)
{
    // A null result means the loader refused the type, name or configuration.
    unit = loader.createUnit("anpr", name, conf.c_str());
    return unit != nullptr;
}

void AnprPluginTest::linkAll()
{
    links.add("media_server_like", &media);
    links.add("alarm_producer_like", &alarms);
    links.add("stats_collector_like", &stats);
    // The unit must link before the logger and producers are handed over; if it offers no pad
    // provider, the assertion returns from linkAll early.
    auto* rx = face<Tarvo::rx_pad_provider_like>("rx_pad_provider_like");
    ASSERT_NE(rx, nullptr);
    EXPECT_TRUE(rx->link(&links));
    face<Tarvo::alarm_logger_like>("alarm_logger_like")->setupAlarmLogger(&alarmLog);
    face<Tarvo::anpr_track_producer_like>("anpr_track_producer_like")->setupAnprTrackProducer(&recorder);
    face<Tarvo::anpr_scene_producer_like>("anpr_scene_producer_like")->setupAnprSceneProducer(&recorder);
}

void AnprPluginTest::start(const std::string& conf)
{
    ASSERT_TRUE(create(conf)) << log.dump();
    linkAll();
    unit->startup(&units);
    ASSERT_TRUE(units.waitStarted(unit, kWait)) << log.dump();
}

void AnprPluginTest::stopAndDestroy()
{
    // The member is cleared first so the destructor never shuts down or destroys the same unit
    // again.
    Tarvo::unit_like* u = unit;
    unit = nullptr;
    // Counts taken before shutdown let the wait target exactly one more stop notice; a unit that
    // was only created (started not above stopped) is not waited for.
    const std::size_t stoppedBefore = units.count(plenar_host::unit_notice_kind::stopped, u);
    const std::size_t startedBefore = units.count(plenar_host::unit_notice_kind::started, u);
    u->shutdown();
    if (startedBefore > stoppedBefore && !units.waitStopped(u, kWait, stoppedBefore + 1)) {
        ADD_FAILURE() << "the unit's worker did not stop\n" << log.dump();
        // Leave the unit and the deliverable alone: destroying them would
        // hang or pull the code from under a running worker.
        std::fflush(stderr);
        // _Exit skips every destructor, so nothing unloads code a live worker is still running.
        std::_Exit(1);
    }
    // Destroy runs on its own thread so a hang shows up as a failure after kWait instead of
    // stalling the test.
    EXPECT_TRUE(ReturnsWithin([u] { u->destroy(); }, kWait)) << "destroy hung";
}

bool AnprPluginTest::waitLog(int level, const char* function, const std::string& message, std::size_t n,
                             std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 5 ms against a steady-clock deadline rather than waiting on a notification.
    while (log.count(level, function, message) < n) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void AnprPluginTest::barrier(const std::string& conf)
{
    // Waiting for one more answer than already counted makes the wait end on this setup's answer,
    // not on an earlier one.
    const std::size_t n = barriers.count(unit) + 1;
    unit->setup(&barriers, conf.c_str());
    ASSERT_TRUE(barriers.waitActionDone(unit, kWait, n).has_value()) << log.dump();
}

std::vector<std::string> AnprPluginTest::collect()
{
    // Only the lines produced by this collection are returned: with 4 lines before and 6 after,
    // the last 2 come back.
    const std::size_t before = stats.lines().size();
    stats.collectNow();
    const std::vector<std::string> all = stats.lines();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

std::string AnprPluginTest::statsLine(std::size_t offered, std::size_t dropped, const char* name) const
{
    char text[256];
    // Builds the exact line the collector is expected to receive for a unit's queue counters.
    std::snprintf(text, sizeof text, R"({"type":"anpr","name":"%s","stat":{"queue":[%zu,%zu]}})", name, offered,
                  dropped);
    return text;
}

} // namespace anpr_testing
