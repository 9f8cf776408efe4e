// anpr_unit: the unit the ANPR bundle creates for the type "anpr". One unit
// serves one video stream: its worker asks the host's media server for a
// live source, takes the source's frames, runs the plate engine over them and
// hands the scenes and tracks it finds to the consumers that subscribed. It
// also keeps the alarms the host raises and matches tracks against them.
//
// Ownership: the host owns the unit from Unit__Create to destroy(). The unit
// owns its worker thread, its frame factory, its plate engine, its media
// source, its alarm table and every queued task (a queued frame holds one
// reference). The media server, the alarm producer, the statistics
// collector, the alarm log, the handlers and the consumers are the host's or
// the peers'; the unit only borrows them.
//
// Threads: host control threads call link, setup, startup, shutdown, destroy
// and the producers' set-ups; the media source calls onMediaBlob and the
// media notices on its thread; the alarm producer calls onAlarm on its
// thread. Those threads only parse (setup) and queue, and answer refusals at
// once. Everything else - engine, configuration in force, alarm table, media
// source control, event emission - runs on the one worker thread, so none of
// it needs a lock. The queues share one mutex (task_queues), each observer
// list has its own, and no lock is held while calling another unit or the
// host.
#include "unit_create.h"
#include "unit_seams.h"

#include "alarm_table.h"
#include "media_state.h"
#include "retry_schedule.h"
#include "stats_provider.h"
#include "task_queues.h"
#include "tx_events.h"
#include "unit_task.h"

#include "tarvo/alarm_logger_like.h"
#include "tarvo/anpr_scene_producer_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/errors.h"
#include "tarvo/host/alarm_consumer_like.h"
#include "tarvo/host/alarm_log_like.h"
#include "tarvo/host/alarm_producer_like.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/host/live_media_source_like.h"
#include "tarvo/host/media_consumer_like.h"
#include "tarvo/host/media_server_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/host/media_source_like.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/scene_consumer_like.h"
#include "tarvo/set_like.h"
#include "tarvo/stats_collector_like.h"
#include "tarvo/status.h"
#include "tarvo/support/anpr_unit/anpr_json.h"
#include "tarvo/support/anpr_unit/engine/engine_create.h"
#include "tarvo/support/anpr_unit/engine/engine_like.h"
#include "tarvo/support/anpr_unit/engine/engine_scene.h"
#include "tarvo/support/anpr_unit/unit_conf.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/plenar/likeset.h"
#include "tarvo/support/plenar/method_call.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/tx_pad_provider_like.h"
#include "tarvo/unit_like.h"
#include "tarvo/video_frame_factory_like.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace Tarvo::Support::AnprUnit {

class setup_action_task;
class alarm_task;
class media_task;

namespace {

// Codes of media_action_task: which notice the source sent.
constexpr std::uint32_t kMediaEventShutdown = 0;
constexpr std::uint32_t kMediaEventStartupFail = 1;
constexpr std::uint32_t kMediaEventStartupDone = 2;
constexpr std::uint32_t kMediaEventHangUp = 3;

constexpr std::uint64_t kNoTs = std::numeric_limits<std::uint64_t>::max();

std::uint64_t _T_now_us() noexcept
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// Reads a configuration text on behalf of `function`. A null text, a text
// that is not JSON and any other exception of the reader count as a rejected
// document.
bool _T_read_conf(const char* function, unit_conf& conf, const char* text) noexcept
{
    if (text == nullptr) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: kS_INVALID_PARAMS (conf)");
        return false;
    }
    try {
        return Json__upackAnprConf(conf, text);
    } catch (const std::exception& e) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: exception <%s>", e.what());
    } catch (...) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: exception <%s>", "unknown");
    }
    return false;
}

} // namespace

class anpr_unit final : public Tarvo::anpr_track_producer_like,
                        public Tarvo::anpr_scene_producer_like,
                        public Tarvo::media_consumer_like,
                        public Tarvo::media_source_handler_like,
                        public Tarvo::alarm_consumer_like,
                        public Tarvo::alarm_logger_like,
                        public Tarvo::unit_like,
                        public Tarvo::rx_pad_provider_like,
                        public Tarvo::tx_pad_provider_like {
public:
    // Throws std::bad_alloc when the frame factory or a member cannot be made.
    anpr_unit(const char* aName, unit_conf conf);
    anpr_unit(const anpr_unit&) = delete;
    anpr_unit& operator=(const anpr_unit&) = delete;

    const void* queryConstLike(const char* aName) const override;
    void* queryLike(const char* aName) override;

    bool setupAnprTrackProducer(Tarvo::track_consumer_like* consumer) override;
    bool setupAnprSceneProducer(Tarvo::scene_consumer_like* consumer) override;
    void onMediaBlob(Tarvo::blob_like* blob) override;
    void onMediaStartupDone(Tarvo::like* source) override;
    void onMediaStartupFail(Tarvo::like* source, int reason) override;
    void onMediaHangUp(Tarvo::like* source) override;
    void onMediaShutdown(Tarvo::like* source) override;
    void onAlarm(const char* text) override;
    bool setupAlarmLogger(Tarvo::alarm_log_like* log) override;
    const char* getName() const override;
    void setup(Tarvo::async_action_handler_like* aHandler, const char* conf) override;
    void startup(Tarvo::unit_handler_like* aHandler) override;
    void shutdown() override;
    void destroy() override;
    bool link(Tarvo::set_like* pads) override;
    Tarvo::set_like* getTxPads() override;

    friend void SetWorkerPopHook(Tarvo::unit_like* unit, std::function<void()> hook);

    // The identity handed to the host in every notice and result.
    Tarvo::like* self() noexcept { return static_cast<Tarvo::anpr_track_producer_like*>(this); }

    // Worker thread (and, for the first engine, Unit__Create).
    bool resetEngine(const engine_conf& conf, std::uint16_t width, std::uint16_t height);

    // The work of the four task kinds; worker thread only.
    void doSetupWork(setup_action_task& t);
    void doMediaEventWork(std::uint32_t event);
    void doAlarmWork(alarm_task& t);
    void doMediaWork(media_task& t);

private:
    using clock = std::chrono::steady_clock;

    // Only destroy() deletes a unit.
    ~anpr_unit();

    void doManyWork() noexcept;
    void serve(task_queues::popped& next) noexcept;
    bool mustWaitForSource();
    void openMediaSource();
    void retryMediaSourceLater(const char* function);
    bool putMediaNotice(std::uint32_t event) noexcept;
    void closeAlarms(const std::set<std::string>& expired);
    void answer(Tarvo::async_action_handler_like* aHandler, int status);

    std::thread worker;
    Tarvo::Support::likeset out_pads;
    destroyable_ptr<Tarvo::destroyable_like> video_factory;
    stats_provider stats;
    const std::string name;
    blob_observers scene_observers;
    blob_observers track_observers;
    // Whether anybody subscribed (there is no unsubscribe).
    std::atomic<bool> has_scene_consumer{false};
    std::atomic<bool> has_track_consumer{false};
    std::atomic<Tarvo::media_server_like*> media_server{nullptr};
    Tarvo::unit_handler_like* handler = nullptr; // set by startup before the worker starts
    std::atomic<Tarvo::alarm_log_like*> alarm_log{nullptr};
    task_queues queues; // also decides whether the worker runs
    alarm_table alarms;                          // worker only
    unit_conf current_conf;                      // worker only once started
    std::unique_ptr<engine_like> plate_engine;   // worker only once started
    std::atomic<Tarvo::media_source_like*> media_source{nullptr};
    std::atomic<std::int32_t> media_state{kMediaNone};
    retry_schedule source_retry;                 // worker only
    bool source_shutdown_asked = false;          // worker only, while winding down
};

// --- tasks -------------------------------------------------------------------

class setup_action_task final : public task {
public:
    setup_action_task(Tarvo::async_action_handler_like* aHandler, unit_conf aConf) noexcept
        : handler(aHandler), conf(std::move(aConf))
    {
    }
    void execute(anpr_unit& unit) override { unit.doSetupWork(*this); }

    Tarvo::async_action_handler_like* const handler; // borrowed
    unit_conf conf;
};

class media_action_task final : public task {
public:
    explicit media_action_task(std::uint32_t aEvent) noexcept : event(aEvent) {}
    void execute(anpr_unit& unit) override { unit.doMediaEventWork(event); }

    const std::uint32_t event;
};

class alarm_task final : public task {
public:
    alarm_task(std::uint64_t aTs, std::string aText) noexcept : ts(aTs), text(std::move(aText)) {}
    void execute(anpr_unit& unit) override { unit.doAlarmWork(*this); }

    const std::uint64_t ts; // arrival, microseconds since the Unix epoch
    const std::string text;
};

class media_task final : public task {
public:
    // Takes a reference of its own to `aFrame`; released with the task,
    // whether it ran or was dropped.
    explicit media_task(Tarvo::blob_like* aFrame) noexcept : frame(aFrame) {}
    void execute(anpr_unit& unit) override { unit.doMediaWork(*this); }

    const blob_ptr frame;
};

// --- faces -------------------------------------------------------------------

namespace {

constexpr face_entry<anpr_unit> kUnitFaces[] = {
    {"anpr_track_producer_like", &face_of<anpr_unit, Tarvo::anpr_track_producer_like>},
    {"anpr_scene_producer_like", &face_of<anpr_unit, Tarvo::anpr_scene_producer_like>},
    {"media_consumer_like", &face_of<anpr_unit, Tarvo::media_consumer_like>},
    {"media_source_handler_like", &face_of<anpr_unit, Tarvo::media_source_handler_like>},
    {"alarm_consumer_like", &face_of<anpr_unit, Tarvo::alarm_consumer_like>},
    {"alarm_logger_like", &face_of<anpr_unit, Tarvo::alarm_logger_like>},
    {"unit_like", &face_of<anpr_unit, Tarvo::unit_like>},
    {"destroyable_like", &face_of<anpr_unit, Tarvo::unit_like>},
    {"rx_pad_provider_like", &face_of<anpr_unit, Tarvo::rx_pad_provider_like>},
    {"tx_pad_provider_like", &face_of<anpr_unit, Tarvo::tx_pad_provider_like>},
    {"like", &face_of<anpr_unit, Tarvo::anpr_track_producer_like>},
};

} // namespace

const void* anpr_unit::queryConstLike(const char* aName) const
{
    return QueryFaces(this, aName, kUnitFaces);
}

void* anpr_unit::queryLike(const char* aName)
{
    return QueryFacesMutable(this, aName, kUnitFaces);
}

// --- creation and teardown ---------------------------------------------------

anpr_unit::anpr_unit(const char* aName, unit_conf conf)
    // Peers ask the pads for a face by name; the unit answers each itself.
    : out_pads{{"anpr_track_producer_like", self()},
               {"anpr_scene_producer_like", self()},
               {"alarm_logger_like", self()}}
    , video_factory(BlobCreateVideoFrameFactory())
    , stats(aName)
    , name(aName)
    , current_conf(std::move(conf))
{
    if (!video_factory)
        throw std::bad_alloc();
}

anpr_unit::~anpr_unit()
{
    TARVO_LOG(kLOG_DEBUG, "exec: join thread");
    if (worker.joinable()) {
        // The host is to call shutdown (and wait for onUnitStopped) first.
        // If it did not, stop the worker the same way rather than wait for a
        // worker that is never told to stop; it still shuts its source down.
        queues.stop();
        worker.join();
        TARVO_LOG(kLOG_DEBUG, "done: join thread");
    } else {
        TARVO_LOG(kLOG_WARNING, "fail: thread is not joinable");
    }
    // The observer lists end with the unit; with the worker gone nothing
    // emits any more.
    TARVO_LOG(kLOG_DEBUG, "exec: detach-all");
    video_factory.reset();
    TARVO_LOG(kLOG_DEBUG, "done: detach-all");
    plate_engine.reset();
    queues.clear();
}

void anpr_unit::destroy()
{
    delete this;
}

const char* anpr_unit::getName() const
{
    return name.c_str();
}

Tarvo::set_like* anpr_unit::getTxPads()
{
    return &out_pads;
}

// --- linking and subscriptions -----------------------------------------------

bool anpr_unit::link(Tarvo::set_like* pads)
{
    if (pads == nullptr)
        return false;
    bool linked = false;
    if (auto* server = static_cast<Tarvo::media_server_like*>(pads->get("media_server_like"))) {
        media_server.store(server);
        TARVO_LOG(kLOG_DEBUG, "done: link to media-server");
        linked = true;
    }
    if (auto* producer = static_cast<Tarvo::alarm_producer_like*>(pads->get("alarm_producer_like"))) {
        if (producer->setupAlarmConsumer(static_cast<Tarvo::alarm_consumer_like*>(this))) {
            TARVO_LOG(kLOG_DEBUG, "done: link to alarm-producer");
            linked = true;
        }
    }
    if (auto* collector = static_cast<Tarvo::stats_collector_like*>(pads->get("stats_collector_like"))) {
        if (collector->setupStatsCollector(&stats)) {
            TARVO_LOG(kLOG_DEBUG, "done: link to stats-collector");
            linked = true;
        } else {
            TARVO_LOG(kLOG_WARNING, "fail: link to stats-collector");
        }
    }
    return linked;
}

bool anpr_unit::setupAnprTrackProducer(Tarvo::track_consumer_like* consumer)
{
    if (consumer == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: handler is not provided");
        return true;
    }
    try {
        track_observers.subscribe(
            method_call<Tarvo::track_consumer_like, void, Tarvo::blob_like*>(consumer, &Tarvo::track_consumer_like::onTrack));
        has_track_consumer.store(true);
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
    }
    return true;
}

bool anpr_unit::setupAnprSceneProducer(Tarvo::scene_consumer_like* consumer)
{
    if (consumer == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: handler is not provided");
        return true;
    }
    try {
        scene_observers.subscribe(
            method_call<Tarvo::scene_consumer_like, void, Tarvo::blob_like*>(consumer, &Tarvo::scene_consumer_like::onScene));
        has_scene_consumer.store(true);
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
    }
    return true;
}

bool anpr_unit::setupAlarmLogger(Tarvo::alarm_log_like* log)
{
    alarm_log.store(log);
    return true;
}

// --- host control --------------------------------------------------------------

void anpr_unit::answer(Tarvo::async_action_handler_like* aHandler, int status)
{
    // The host always passes a handler; without one there is nobody to tell.
    if (aHandler == nullptr)
        return;
    Tarvo::Support::async_result result(status);
    aHandler->onActionDone(self(), &result);
}

void anpr_unit::setup(Tarvo::async_action_handler_like* aHandler, const char* conf)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    unit_conf next;
    if (!_T_read_conf(__func__, next, conf)) {
        TARVO_LOG(kLOG_WARNING, "fail: Json__upackAnprConf");
        answer(aHandler, kS_INVALID_PARAMS);
        return;
    }
    std::unique_ptr<task> t;
    try {
        t = std::make_unique<setup_action_task>(aHandler, std::move(next));
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
        answer(aHandler, kS_FAILED);
        return;
    }
    if (queues.putSetup(std::move(t))) {
        TARVO_LOG(kLOG_INFO, "done");
        return;
    }
    TARVO_LOG(kLOG_INFO, "fail: kS_BUSY");
    answer(aHandler, kS_BUSY);
}

void anpr_unit::startup(Tarvo::unit_handler_like* aHandler)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (aHandler == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (unit-handler)");
        return;
    }
    int status = kS_OK;
    if (media_server.load() == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (media-server)");
        status = kS_INVALID_PARAMS;
    }
    if (!has_scene_consumer.load() && !has_track_consumer.load())
        TARVO_LOG(kLOG_WARNING, "fail: kS_INVALID_PARAMS (detector-handler)");
    if (status == kS_OK) {
        if (worker.joinable()) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_OPERATION");
            status = kS_INVALID_OPERATION;
        } else {
            handler = aHandler;
            queues.start();
            try {
                worker = std::thread(&anpr_unit::doManyWork, this);
                TARVO_LOG(kLOG_DEBUG, "done");
                return;
            } catch (const std::exception& e) {
                queues.stop();
                TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
                status = kS_FAILED;
            }
        }
    }
    aHandler->onUnitFailed(self(), status);
}

void anpr_unit::shutdown()
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (!worker.joinable()) {
        TARVO_LOG(kLOG_WARNING, "fail: thread is not joinable");
        return;
    }
    // Decided under the queue lock: a worker that has just found the queues
    // empty and is about to wait cannot miss the request.
    queues.stop();
    TARVO_LOG(kLOG_DEBUG, "done");
}

// --- media source notices (the source's thread) --------------------------------

bool anpr_unit::putMediaNotice(std::uint32_t event) noexcept
{
    try {
        return queues.putMediaNotice(std::make_unique<media_action_task>(event));
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
        return false;
    }
}

void anpr_unit::onMediaStartupDone(Tarvo::like*)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (putMediaNotice(kMediaEventStartupDone))
        TARVO_LOG(kLOG_INFO, "done");
    else
        TARVO_LOG(kLOG_ERROR, "fail: action queue is full");
}

void anpr_unit::onMediaStartupFail(Tarvo::like*, int reason)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (putMediaNotice(kMediaEventStartupFail))
        TARVO_LOG(kLOG_INFO, "done: reason:%d", reason);
    else
        TARVO_LOG(kLOG_ERROR, "fail: action queue is full (reason:%d)", reason);
}

void anpr_unit::onMediaHangUp(Tarvo::like*)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (putMediaNotice(kMediaEventHangUp))
        TARVO_LOG(kLOG_INFO, "done");
    else
        TARVO_LOG(kLOG_ERROR, "fail: action queue is full");
}

void anpr_unit::onMediaShutdown(Tarvo::like*)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (putMediaNotice(kMediaEventShutdown))
        TARVO_LOG(kLOG_INFO, "done");
    else
        TARVO_LOG(kLOG_ERROR, "fail: action queue is full");
}

// --- frames and alarms (the source's and the producer's threads) ---------------

void anpr_unit::onMediaBlob(Tarvo::blob_like* blob)
{
    Tarvo::blob_like* frame = nullptr;
    if (blob == nullptr || !BlobListFindFirst(blob, kBLOB_FRAME, &frame)) {
        TARVO_LOG(kLOG_WARNING, "fail: BlobListFindFirst (kBLOB_FRAME)");
        return;
    }
    std::unique_ptr<task> head;
    try {
        head = queues.putImage(std::make_unique<media_task>(frame));
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
        return;
    }
    stats.addOffered();
    if (head) {
        stats.addDropped();
        TARVO_LOG(kLOG_DEBUG, "image-queue overflow (rm-head)");
    }
}

void anpr_unit::onAlarm(const char* text)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (text == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (text)");
        return;
    }
    const std::uint64_t now = _T_now_us();
    TARVO_LOG(kLOG_INFO, "exec: %s", text);
    try {
        if (queues.putAlarm(std::make_unique<alarm_task>(now, text)))
            TARVO_LOG(kLOG_INFO, "done: %s", text);
        else
            TARVO_LOG(kLOG_INFO, "fail: %s (kS_BUSY)", text);
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
    }
}

// --- the worker ----------------------------------------------------------------

void anpr_unit::doManyWork() noexcept
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    handler->onUnitStarted(self());
    while (queues.running()) {
        if (media_source.load() == nullptr && source_retry.due(clock::now()))
            openMediaSource();
        // While there is no source, wait for work no longer than until the
        // next attempt is due; setups and alarms are served meanwhile.
        std::optional<clock::time_point> deadline;
        if (media_source.load() == nullptr)
            deadline = source_retry.nextAttempt();
        task_queues::popped next = queues.pop(deadline);
        if (next.what == task_queues::outcome::stopped)
            break;
        serve(next);
    }
    // Winding down: the source's last notice still comes through the queues.
    while (mustWaitForSource())
    {
        task_queues::popped next = queues.popWindingDown();
        serve(next);
    }
    handler->onUnitStopped(self());
    TARVO_LOG(kLOG_DEBUG, "done");
}

// Teardown: a running source is asked to shut down, a starting or hung-up one
// is waited for; then tasks run until the source's last notice has released
// it. True while a notice is still to come.
bool anpr_unit::mustWaitForSource()
{
    Tarvo::media_source_like* source = media_source.load();
    if (source == nullptr)
        return false;
    if (!source_shutdown_asked) {
        switch (media_state.load()) {
        case kMediaRunning:
            source->shutdown();
            source_shutdown_asked = true;
            break;
        case kMediaHungUp:
        case kMediaStarting:
            break; // its state is still to change
        default:
            source_shutdown_asked = true; // only its release is waited for
            break;
        }
    }
    return true;
}

void anpr_unit::serve(task_queues::popped& next) noexcept
{
    if (!next.task) {
        // The end of a retry wait is expected; any other empty wake-up is not.
        if (next.what == task_queues::outcome::woken)
            TARVO_LOG_AS("doOneWork", kLOG_ERROR, "fail: pop task");
        return;
    }
    try {
        (*next.task)->execute(*this);
    } catch (const std::exception& e) {
        TARVO_LOG_AS("doOneWork", kLOG_ERROR, "fail: exception <%s>", e.what());
    } catch (...) {
        TARVO_LOG_AS("doOneWork", kLOG_ERROR, "fail: exception <%s>", "unknown");
    }
}

void anpr_unit::retryMediaSourceLater(const char* function)
{
    const std::chrono::milliseconds delay = source_retry.failed(clock::now());
    TARVO_LOG_AS(function, kLOG_WARNING, "warn: retry media-source (delay:%lld ms)",
                 static_cast<long long>(delay.count()));
}

void anpr_unit::openMediaSource()
{
    auto* factory = static_cast<Tarvo::video_frame_factory_like*>(video_factory->queryLike("video_frame_factory_like"));
    Tarvo::media_server_like* server = media_server.load();
    Tarvo::media_source_like* source = nullptr;
    try {
        source = server != nullptr ? server->createMediaSource(factory) : nullptr;
    } catch (const std::exception& e) {
        TARVO_LOG_AS("doManyWork", kLOG_ERROR, "fail: exception <%s>", e.what());
    }
    auto* live = source != nullptr
                     ? static_cast<Tarvo::live_media_source_like*>(source->queryLike("live_media_source_like"))
                     : nullptr;
    if (live == nullptr) {
        // No camera to be had (or one that cannot deliver frames): tell the
        // host, and ask again later instead of at once.
        if (source == nullptr) {
            TARVO_LOG_AS("doManyWork", kLOG_ERROR, "fail: kS_FAILED (createMediaSource)");
        } else {
            TARVO_LOG_AS("doManyWork", kLOG_ERROR, "fail: kS_UNSUPPORTED (live_media_source_like)");
            source->destroy();
        }
        retryMediaSourceLater("doManyWork");
        handler->onUnitFailed(self(), kS_FAILED);
        return;
    }
    media_source.store(source);
    live->setMediaConsumer(static_cast<Tarvo::media_consumer_like*>(this));
    media_state.store(kMediaStarting);
    source->startup(static_cast<Tarvo::media_source_handler_like*>(this));
}

bool anpr_unit::resetEngine(const engine_conf& conf, std::uint16_t width, std::uint16_t height)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    // The old engine goes first: the unit has none while the new one is built.
    plate_engine.reset();
    try {
        plate_engine = Engine__Create(conf, width, height);
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
    }
    if (!plate_engine) {
        TARVO_LOG(kLOG_ERROR, "fail: Engine__Create");
        return false;
    }
    TARVO_LOG(kLOG_DEBUG, "done");
    return true;
}

void anpr_unit::doSetupWork(setup_action_task& t)
{
    TARVO_LOG(kLOG_INFO, "exec");
    int status = kS_OK;
    if (resetEngine(t.conf.engine, t.conf.stream_width, t.conf.stream_height)) {
        TARVO_LOG(kLOG_INFO, "done");
        current_conf = std::move(t.conf);
    } else {
        // Back to an engine for the configuration still in force.
        resetEngine(current_conf.engine, current_conf.stream_width, current_conf.stream_height);
        TARVO_LOG(kLOG_ERROR, "fail: doSetupWork2");
        status = kS_FAILED;
    }
    answer(t.handler, status);
}

void anpr_unit::doMediaEventWork(std::uint32_t event)
{
    TARVO_LOG(kLOG_INFO, "exec: event:%d", static_cast<int>(event));
    switch (event) {
    case kMediaEventStartupDone:
        media_state.store(kMediaRunning);
        source_retry.succeeded();
        break;
    case kMediaEventShutdown:
    case kMediaEventStartupFail:
        media_state.store(kMediaNone);
        if (Tarvo::media_source_like* source = media_source.load())
            source->destroy();
        media_source.store(nullptr);
        // A source that ran is replaced at once; one that could not start
        // is asked for again on the retry schedule.
        if (event == kMediaEventStartupFail)
            retryMediaSourceLater(__func__);
        else
            source_retry.immediate();
        break;
    case kMediaEventHangUp:
        media_state.store(kMediaHungUp);
        if (Tarvo::media_source_like* source = media_source.load())
            source->shutdown();
        break;
    default:
        break;
    }
    TARVO_LOG(kLOG_DEBUG, "done");
}

void anpr_unit::doAlarmWork(alarm_task& t)
{
    TARVO_LOG(kLOG_INFO, "exec");
    if (!alarms.put(t.text, alarm_table::windowOf(t.ts, current_conf.postprocess))) {
        TARVO_LOG(kLOG_INFO, "done: kS_ALREADY");
        return;
    }
    if (Tarvo::alarm_log_like* log = alarm_log.load())
        log->openAlarm(t.text.c_str());
    TARVO_LOG(kLOG_INFO, "done");
}

void anpr_unit::closeAlarms(const std::set<std::string>& expired)
{
    for (const std::string& text : expired) {
        if (Tarvo::alarm_log_like* log = alarm_log.load())
            log->closeAlarm(text.c_str());
        alarms.erase(text);
    }
}

void anpr_unit::doMediaWork(media_task& t)
{
    stats.addTaken();
    Tarvo::blob_like* frame = t.frame.get();

    // Only planar frames carry the luma plane the engine reads.
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    {
        const destroyable_ptr<Tarvo::blob_reader_like> reader(frame->createReader());
        const auto* planar = reader ? static_cast<const Tarvo::planar_y_video_frame_reader_like*>(
                                          reader->queryLike("planar_y_video_frame_reader_like"))
                                    : nullptr;
        if (planar == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_UNSUPPORTED (planar_y_video_frame_reader_like)");
            return;
        }
        width = planar->getWidth();
        height = planar->getHeight();
    }
    const char* formatText = frame->getFormat();
    if (formatText == nullptr)
        throw std::invalid_argument("frame without format");
    const std::string format(formatText);

    // A new size or pixel format needs an engine made for it.
    if (width != current_conf.stream_width || height != current_conf.stream_height ||
        format != current_conf.stream_format) {
        TARVO_LOG(kLOG_INFO, "stream changed (%ux%u/%s => %ux%u/%s)", unsigned{current_conf.stream_width},
                  unsigned{current_conf.stream_height}, current_conf.stream_format.c_str(), unsigned{width},
                  unsigned{height}, format.c_str());
        current_conf.stream_width = width;
        current_conf.stream_height = height;
        current_conf.stream_format = format;
        plate_engine.reset();
    }
    if (!plate_engine && !resetEngine(current_conf.engine, current_conf.stream_width, current_conf.stream_height)) {
        TARVO_LOG(kLOG_ERROR, "fail: create engine");
        return;
    }

    const std::uint8_t activation = current_conf.activation;
    if (activation == kActivationAlarm && alarms.empty())
        return;

    std::uint64_t min_ts = kNoTs;
    std::uint64_t max_ts = 0;
    {
        engine_scenes scenes;
        engine_tracks tracks;
        plate_engine->analyze(frame, scenes, tracks, &min_ts, &max_ts, false);
        TxEvents(std::move(scenes), std::move(tracks), alarms, activation, scene_observers, track_observers);
    }

    if (activation == kActivationAlarm) {
        // The engine runs only while some alarm is pending: when the last
        // one expires, the tracks still open are closed and reported while
        // the alarms they may match are still in the table.
        const std::set<std::string> expired = alarms.expiredBefore(frame->getTs());
        if (expired.empty() || expired.size() != alarms.size())
            return;
        engine_scenes scenes;
        engine_tracks tracks;
        min_ts = kNoTs;
        max_ts = 0;
        plate_engine->analyze(frame, scenes, tracks, &min_ts, &max_ts, true);
        TxEvents(std::move(scenes), std::move(tracks), alarms, activation, scene_observers, track_observers);
        TARVO_LOG(kLOG_INFO, "done: flush engine");
        closeAlarms(expired);
    } else if (min_ts != kNoTs) {
        // Measured against the engine's results, not the frame: an alarm
        // stays while tracks it may match can still be reported.
        closeAlarms(alarms.expiredBefore(min_ts));
    }
}

// --- the factory -----------------------------------------------------------------

void SetWorkerPopHook(Tarvo::unit_like* unit, std::function<void()> hook)
{
    static_cast<anpr_unit*>(unit)->queues.setPopHook(std::move(hook));
}

namespace {

struct unit_deleter {
    void operator()(anpr_unit* unit) const noexcept { unit->destroy(); }
};

} // namespace

Tarvo::unit_like* Unit__Create(const char* name, const char* conf) noexcept
{
    if (name == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (name)");
        return nullptr;
    }
    unit_conf first;
    if (!_T_read_conf(__func__, first, conf)) {
        TARVO_LOG(kLOG_ERROR, "fail: Json__upackAnprConf");
        return nullptr;
    }
    try {
        std::unique_ptr<anpr_unit, unit_deleter> unit(new anpr_unit(name, first));
        if (!unit->resetEngine(first.engine, first.stream_width, first.stream_height))
            throw Tarvo::internal_error();
        Tarvo::unit_like* result = static_cast<Tarvo::unit_like*>(unit.release());
        TARVO_LOG(kLOG_DEBUG, "done: Unit__Create (name:%s, self:%lX)", name,
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(result)));
        return result;
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
    } catch (...) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", "unknown");
    }
    return nullptr;
}

} // namespace Tarvo::Support::AnprUnit
