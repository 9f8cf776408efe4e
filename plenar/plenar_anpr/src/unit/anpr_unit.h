// anpr_unit: the unit the ANPR bundle creates for the type "anpr". One unit
// serves one video stream: its worker asks the host's media server for a
// live source, takes the source's frames, runs the plate engine over them and
// hands the scenes and tracks it finds to the consumers that subscribed. It
// also keeps the alarms the host raises and matches tracks against them.
//
// Where each part lives:
//   anpr_unit.cpp             creation, the faces and every interface entry
//   unit_worker.cpp           the worker loop, one dispatch of the queued
//                             tasks, setups and alarms
//   frame_work.cpp            one frame: stream check, analysis, alarm expiry
//   media_source_control.*    the media source's state machine and retries
//   task_queues.h             the three queues and the stop rule
//   tx_events.*               scene and track events, alarm matching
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
#pragma once

#include "alarm_table.h"
#include "media_source_control.h"
#include "stats_provider.h"
#include "task_queues.h"
#include "tx_events.h"
#include "unit_create.h"
#include "unit_seams.h"
#include "unit_task.h"

#include "tarvo/alarm_logger_like.h"
#include "tarvo/anpr_scene_producer_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/host/alarm_consumer_like.h"
#include "tarvo/host/alarm_log_like.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/host/media_consumer_like.h"
#include "tarvo/host/media_server_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/set_like.h"
#include "tarvo/support/anpr_unit/engine/engine_like.h"
#include "tarvo/support/anpr_unit/unit_conf.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/plenar/likeset.h"
#include "tarvo/tx_pad_provider_like.h"
#include "tarvo/unit_like.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace Tarvo::Support::AnprUnit {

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

private:
    friend Tarvo::unit_like* Unit__Create(const char* name, const char* conf) noexcept;
    friend void SetWorkerPopHook(Tarvo::unit_like* unit, std::function<void()> hook);

    // Only destroy() deletes a unit.
    ~anpr_unit();

    // The identity handed to the host in every notice and result.
    Tarvo::like* self() noexcept { return static_cast<Tarvo::anpr_track_producer_like*>(this); }

    // Interface entries (anpr_unit.cpp).
    template <class Consumer>
    void subscribe(const log_site& site, blob_observers& observers, Consumer* consumer,
                   void (Consumer::*deliver)(Tarvo::blob_like*), std::atomic<bool>& subscribed);
    void noteMediaNotice(const log_site& site, media_notice notice, const int* reason);
    void answer(Tarvo::async_action_handler_like* aHandler, int status);

    // The worker (unit_worker.cpp).
    void doManyWork() noexcept;
    void serve(task_queues::popped& next) noexcept;
    void run(unit_task& t);
    void doSetupWork(setup_task& t);
    void doAlarmWork(alarm_task& t);
    bool resetEngine(const engine_conf& conf, std::uint16_t width, std::uint16_t height);

    // One frame (frame_work.cpp).
    void doMediaWork(frame_task& t);
    void closeAlarms(const std::set<std::string>& expired);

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
    alarm_table alarms;                        // worker only
    unit_conf current_conf;                    // worker only once started
    std::unique_ptr<engine_like> plate_engine; // worker only once started
    media_source_control media;                // worker only
};

} // namespace Tarvo::Support::AnprUnit
