// The ANPR unit's creation, its faces and every operation another party
// calls: linking, subscriptions, the host's lifecycle calls, the media
// source's frames and notices and the alarm producer's alarms. Each entry
// checks its arguments, queues work for the worker or answers at once, and
// lets no exception out (AtInterfaceBoundary). See anpr_unit.h.
#include "anpr_unit.h"

#include "tarvo/errors.h"
#include "tarvo/host/alarm_producer_like.h"
#include "tarvo/scene_consumer_like.h"
#include "tarvo/stats_collector_like.h"
#include "tarvo/status.h"
#include "tarvo/support/anpr_unit/anpr_json.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/plenar/method_call.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/track_consumer_like.h"

#include <chrono>
#include <new>
#include <utility>

namespace Tarvo::Support::AnprUnit {

namespace {

// This is wall-clock time, so it can jump when the system clock is set. It stamps an alarm's
// arrival.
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
    return AtInterfaceBoundary(TARVO_LOG_SITE_AS(function), false, [&] { return Json__upackAnprConf(conf, text); });
}

// Two names answer with another name's face. "destroyable_like" yields the unit_like pointer.
// "like" yields the same anpr_track_producer_like pointer that self() hands the host, so a query
// for "like" returns the identity seen in notices.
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

// --- faces, creation and teardown --------------------------------------------

const void* anpr_unit::queryConstLike(const char* aName) const
{
    return QueryFaces(this, aName, kUnitFaces);
}

void* anpr_unit::queryLike(const char* aName)
{
    // Both queries look up the same table; this one returns a mutable pointer.
    return QueryFacesMutable(this, aName, kUnitFaces);
}

// Members are built in declaration order. media comes after video_factory in the class, so it sees
// the factory already made, or null if making it failed.
anpr_unit::anpr_unit(const char* aName, unit_conf conf)
    // Peers ask the pads for a face by name; the unit answers each itself.
    : out_pads{{"anpr_track_producer_like", self()},
               {"anpr_scene_producer_like", self()},
               {"alarm_logger_like", self()}}
    , video_factory(BlobCreateVideoFrameFactory())
    , stats(aName)
    , name(aName)
    , current_conf(std::move(conf))
    , media({video_factory ? static_cast<Tarvo::video_frame_factory_like*>(
                                 video_factory->queryLike("video_frame_factory_like"))
                           : nullptr,
             static_cast<Tarvo::media_consumer_like*>(this), static_cast<Tarvo::media_source_handler_like*>(this)})
{
    // By this point media has been built with a null factory face. The exception ends the
    // construction, and Unit__Create's boundary turns it into a null result.
    if (!video_factory)
        throw std::bad_alloc();
}

// The worker is joined before anything it uses is released.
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
    // The factory goes first, then the engine, then any tasks still queued, which drops the frame
    // references they hold.
    video_factory.reset();
    TARVO_LOG(kLOG_DEBUG, "done: detach-all");
    plate_engine.reset();
    queues.clear();
}

void anpr_unit::destroy()
{
    // Since the destructor is private, this is the only way a unit is deleted. The caller must not
    // touch the pointer afterwards.
    delete this;
}

const char* anpr_unit::getName() const
{
    return name.c_str();
}

Tarvo::set_like* anpr_unit::getTxPads()
{
    // The pad set lives as long as the unit.
    return &out_pads;
}

// --- linking and subscriptions -----------------------------------------------

bool anpr_unit::link(Tarvo::set_like* pads)
{
    // A null set links nothing.
    if (pads == nullptr)
        return false;
    // Each peer is optional, and the result is true if at least one of the three took. The media
    // server is only stored, so a later link replaces it. The alarm producer and the statistics
    // collector are asked to accept the unit, and a refusal by the alarm producer is not logged.
    return AtInterfaceBoundary(TARVO_LOG_SITE, false, [&] {
        bool linked = false;
        if (auto* server = static_cast<Tarvo::media_server_like*>(pads->get("media_server_like"))) {
            media_server.store(server);
            TARVO_LOG_AS("link", kLOG_DEBUG, "done: link to media-server");
            linked = true;
        }
        if (auto* producer = static_cast<Tarvo::alarm_producer_like*>(pads->get("alarm_producer_like"))) {
            if (producer->setupAlarmConsumer(static_cast<Tarvo::alarm_consumer_like*>(this))) {
                TARVO_LOG_AS("link", kLOG_DEBUG, "done: link to alarm-producer");
                linked = true;
            }
        }
        if (auto* collector = static_cast<Tarvo::stats_collector_like*>(pads->get("stats_collector_like"))) {
            if (collector->setupStatsCollector(&stats)) {
                TARVO_LOG_AS("link", kLOG_DEBUG, "done: link to stats-collector");
                linked = true;
            } else {
                TARVO_LOG_AS("link", kLOG_WARNING, "fail: link to stats-collector");
            }
        }
        return linked;
    });
}

// The flag is set only after the subscription went through. A null consumer, or an exception
// caught by the boundary, leaves it false.
template <class Consumer>
void anpr_unit::subscribe(const log_site& site, blob_observers& observers, Consumer* consumer,
                          void (Consumer::*deliver)(Tarvo::blob_like*), std::atomic<bool>& subscribed)
{
    if (consumer == nullptr) {
        TARVO_LOG_AS(site.function, kLOG_WARNING, "fail: handler is not provided");
        return;
    }
    AtInterfaceBoundary(site, [&] {
        observers.subscribe(method_call<Consumer, void, Tarvo::blob_like*>(consumer, deliver));
        subscribed.store(true);
    });
}

bool anpr_unit::setupAnprTrackProducer(Tarvo::track_consumer_like* consumer)
{
    subscribe(TARVO_LOG_SITE, track_observers, consumer, &Tarvo::track_consumer_like::onTrack, has_track_consumer);
    // The result is true even when the consumer was null or the subscription failed.
    return true;
}

bool anpr_unit::setupAnprSceneProducer(Tarvo::scene_consumer_like* consumer)
{
    subscribe(TARVO_LOG_SITE, scene_observers, consumer, &Tarvo::scene_consumer_like::onScene, has_scene_consumer);
    return true;
}

bool anpr_unit::setupAlarmLogger(Tarvo::alarm_log_like* log)
{
    // A later call replaces the log. A null log makes closeAlarms skip the close notices.
    alarm_log.store(log);
    return true;
}

// --- host control --------------------------------------------------------------

void anpr_unit::answer(Tarvo::async_action_handler_like* aHandler, int status)
{
    // The host always passes a handler; without one there is nobody to tell.
    if (aHandler == nullptr)
        return;
    // The result object lives only for the duration of the call.
    Tarvo::Support::async_result result(status);
    aHandler->onActionDone(self(), &result);
}

void anpr_unit::setup(Tarvo::async_action_handler_like* aHandler, const char* conf)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    unit_conf next;
    // The text is parsed on the caller's thread, so a bad document is refused at once. The worker
    // only ever receives a parsed configuration.
    if (!_T_read_conf(__func__, next, conf)) {
        TARVO_LOG(kLOG_WARNING, "fail: Json__upackAnprConf");
        answer(aHandler, kS_INVALID_PARAMS);
        return;
    }
    enum class queued { yes, busy, failed };
    const queued outcome = AtInterfaceBoundary(TARVO_LOG_SITE, queued::failed, [&] {
        // The handler travels with the task, and the worker answers for an accepted setup. This
        // thread answers only refusals. A false from putSetup means the queue cannot take it.
        return queues.putSetup(setup_task{aHandler, std::move(next)}) ? queued::yes : queued::busy;
    });
    switch (outcome) {
    case queued::yes:
        TARVO_LOG(kLOG_INFO, "done");
        return;
    case queued::busy:
        TARVO_LOG(kLOG_INFO, "fail: kS_BUSY");
        answer(aHandler, kS_BUSY);
        return;
    // An exception while queueing is answered as kS_FAILED.
    case queued::failed:
        answer(aHandler, kS_FAILED);
        return;
    }
}

void anpr_unit::startup(Tarvo::unit_handler_like* aHandler)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    // Without a handler there is nobody to report to, so nothing happens.
    if (aHandler == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (unit-handler)");
        return;
    }
    int status = kS_OK;
    // A media server is required. Having no consumer at all only logs a warning and still starts.
    if (media_server.load() == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (media-server)");
        status = kS_INVALID_PARAMS;
    }
    if (!has_scene_consumer.load() && !has_track_consumer.load())
        TARVO_LOG(kLOG_WARNING, "fail: kS_INVALID_PARAMS (detector-handler)");
    // shutdown does not join, and only the destructor does. So after one start the thread stays
    // joinable, and any later startup gets kS_INVALID_OPERATION.
    if (status == kS_OK && worker.joinable()) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_OPERATION");
        status = kS_INVALID_OPERATION;
    }
    if (status == kS_OK) {
        // Both the handler and the running state of the queues are set before the thread exists.
        // This way the worker sees them, and its first pop does not find the queues stopped.
        handler = aHandler;
        queues.start();
        const bool started = AtInterfaceBoundary(TARVO_LOG_SITE, false, [&] {
            worker = std::thread(&anpr_unit::doManyWork, this);
            return true;
        });
        if (started) {
            TARVO_LOG(kLOG_DEBUG, "done");
            return;
        }
        // If the thread could not be made, the queues are stopped again and the failure is
        // reported as kS_FAILED.
        queues.stop();
        status = kS_FAILED;
    }
    // Every refusal is reported through the handler on this thread.
    aHandler->onUnitFailed(self(), status);
}

void anpr_unit::shutdown()
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    // A unit that was never started has nothing to stop. Only a warning is logged, and nothing is
    // reported.
    if (!worker.joinable()) {
        TARVO_LOG(kLOG_WARNING, "fail: thread is not joinable");
        return;
    }
    // Decided under the queue lock: a worker that has just found the queues
    // empty and is about to wait cannot miss the request.
    queues.stop();
    // shutdown returns without waiting for the worker to finish.
    TARVO_LOG(kLOG_DEBUG, "done");
}

// --- the media source's thread -----------------------------------------------

// Queues one notice of the source; `reason` is the start-up failure's, which
// its lines name.
void anpr_unit::noteMediaNotice(const log_site& site, media_notice notice, const int* reason)
{
    TARVO_LOG_AS(site.function, kLOG_DEBUG, "exec");
    // A false result means the queue is full. The notice is dropped and only logged.
    const bool queued =
        AtInterfaceBoundary(site, false, [&] { return queues.putMediaNotice(media_notice_task{notice}); });
    if (queued) {
        if (reason != nullptr)
            TARVO_LOG_AS(site.function, kLOG_INFO, "done: reason:%d", *reason);
        else
            TARVO_LOG_AS(site.function, kLOG_INFO, "done");
    } else if (reason != nullptr) {
        TARVO_LOG_AS(site.function, kLOG_ERROR, "fail: action queue is full (reason:%d)", *reason);
    } else {
        TARVO_LOG_AS(site.function, kLOG_ERROR, "fail: action queue is full");
    }
}

void anpr_unit::onMediaStartupDone(Tarvo::like*)
{
    noteMediaNotice(TARVO_LOG_SITE, media_notice::startup_done, nullptr);
}

void anpr_unit::onMediaStartupFail(Tarvo::like*, int reason)
{
    noteMediaNotice(TARVO_LOG_SITE, media_notice::startup_fail, &reason);
}

void anpr_unit::onMediaHangUp(Tarvo::like*)
{
    noteMediaNotice(TARVO_LOG_SITE, media_notice::hang_up, nullptr);
}

void anpr_unit::onMediaShutdown(Tarvo::like*)
{
    noteMediaNotice(TARVO_LOG_SITE, media_notice::shutdown, nullptr);
}

void anpr_unit::onMediaBlob(Tarvo::blob_like* blob)
{
    Tarvo::blob_like* frame = nullptr;
    // Only the first frame found in the blob is queued. A blob without a frame is dropped with a
    // warning.
    if (blob == nullptr || !BlobListFindFirst(blob, kBLOB_FRAME, &frame)) {
        TARVO_LOG(kLOG_WARNING, "fail: BlobListFindFirst (kBLOB_FRAME)");
        return;
    }
    AtInterfaceBoundary(TARVO_LOG_SITE, [&] {
        // When the image queue is full, putImage hands back the oldest task it pushed out. That
        // task is released when `oldest` goes out of scope. Every frame counts as offered, and
        // each one pushed out also counts as dropped.
        const std::optional<unit_task> oldest = queues.putImage(frame_task{blob_ptr(frame)});
        stats.addOffered();
        if (oldest) {
            stats.addDropped();
            TARVO_LOG_AS("onMediaBlob", kLOG_DEBUG, "image-queue overflow (rm-head)");
        }
    });
}

// --- the alarm producer's thread -----------------------------------------------

void anpr_unit::onAlarm(const char* text)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (text == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (text)");
        return;
    }
    // The time is taken on arrival, before queueing, so the window starts when the producer called
    // and not when the worker gets to the alarm.
    const std::uint64_t now = _T_now_us();
    TARVO_LOG(kLOG_INFO, "exec: %s", text);
    AtInterfaceBoundary(TARVO_LOG_SITE, [&] {
        // A refusal is only logged; the producer is not told.
        if (queues.putAlarm(alarm_task{now, text}))
            TARVO_LOG_AS("onAlarm", kLOG_INFO, "done: %s", text);
        else
            TARVO_LOG_AS("onAlarm", kLOG_INFO, "fail: %s (kS_BUSY)", text);
    });
}

// --- the factory and the test seam -----------------------------------------------

namespace {

struct unit_deleter {
    // It calls destroy() because the destructor is private. It releases a unit whose engine could
    // not be made.
    void operator()(anpr_unit* unit) const noexcept { unit->destroy(); }
};

} // namespace

Tarvo::unit_like* Unit__Create(const char* name, const char* conf) noexcept
{
    // A null name or an unreadable configuration returns null before any unit exists.
    if (name == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (name)");
        return nullptr;
    }
    unit_conf first;
    if (!_T_read_conf(__func__, first, conf)) {
        TARVO_LOG(kLOG_ERROR, "fail: Json__upackAnprConf");
        return nullptr;
    }
    return AtInterfaceBoundary(TARVO_LOG_SITE, static_cast<Tarvo::unit_like*>(nullptr), [&] {
        // `first` is an lvalue, so the by-value parameter receives a copy, and `first` stays
        // usable for the engine call below.
        std::unique_ptr<anpr_unit, unit_deleter> unit(new anpr_unit(name, first));
        // The engine is made for the configured stream size. If that fails, the throw lets the
        // unique_ptr destroy the unit, and the boundary returns null. The destructor then only
        // logs that no thread is joinable.
        if (!unit->resetEngine(first.engine, first.stream_width, first.stream_height))
            throw Tarvo::internal_error();
        // Ownership passes to the host only after every step has succeeded.
        Tarvo::unit_like* result = static_cast<Tarvo::unit_like*>(unit.release());
        TARVO_LOG_AS("Unit__Create", kLOG_DEBUG, "done: Unit__Create (name:%s, self:%lX)", name,
                     static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(result)));
        return result;
    });
}

void SetWorkerPopHook(Tarvo::unit_like* unit, std::function<void()> hook)
{
    // The unit must be one made by Unit__Create, since the cast is not checked.
    static_cast<anpr_unit*>(unit)->queues.setPopHook(std::move(hook));
}

} // namespace Tarvo::Support::AnprUnit
