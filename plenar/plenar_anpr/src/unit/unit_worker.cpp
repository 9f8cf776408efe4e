// The ANPR unit's worker thread: its loop, the one place where a queued
// task is told apart and run, and the work of setups and alarms (frames are
// frame_work.cpp). Everything here runs on the worker.
//
// The loop: while the unit runs, make sure there is a media source (or wait
// no longer than its next attempt), take the next task and run it. After the
// stop, wind down: ask the source to shut down and serve on until its last
// notice has released it; then tell the host the unit stopped.
#include "anpr_unit.h"

#include "tarvo/status.h"
#include "tarvo/support/anpr_unit/engine/engine_create.h"
#include "tarvo/support/log.h"

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace Tarvo::Support::AnprUnit {

void anpr_unit::doManyWork() noexcept
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    handler->onUnitStarted(self());
    while (queues.running()) {
        if (media.openIfDue(media_server.load()) == media_source_control::open_outcome::failed)
            handler->onUnitFailed(self(), kS_FAILED);
        // While there is no source, wait for work no longer than until the
        // next attempt is due; setups and alarms are served meanwhile.
        task_queues::popped next = queues.pop(media.waitLimit());
        if (next.what == task_queues::outcome::stopped) {
            // The unit's log has always shown the stop as a wake-up without
            // a task; hosts and operators read it that way.
            TARVO_LOG_AS("doOneWork", kLOG_ERROR, "fail: pop task");
            break;
        }
        serve(next);
    }
    // Winding down: the source's last notice still comes through the queues.
    while (media.windDown()) {
        task_queues::popped next = queues.popWindingDown();
        serve(next);
    }
    handler->onUnitStopped(self());
    TARVO_LOG(kLOG_DEBUG, "done");
}

// Runs what a pop handed out. A task that throws is dropped with the line;
// the loop goes on. The lines carry the loop's step name, "doOneWork".
void anpr_unit::serve(task_queues::popped& next) noexcept
{
    if (!next.task) {
        // The end of a retry wait is expected; any other empty wake-up is not.
        if (next.what == task_queues::outcome::woken)
            TARVO_LOG_AS("doOneWork", kLOG_ERROR, "fail: pop task");
        return;
    }
    AtInterfaceBoundary(TARVO_LOG_SITE_AS("doOneWork"), [&] { run(*next.task); });
}

void anpr_unit::run(unit_task& t)
{
    std::visit(
        [this](auto& task) {
            using kind = std::decay_t<decltype(task)>;
            if constexpr (std::is_same_v<kind, setup_task>)
                doSetupWork(task);
            else if constexpr (std::is_same_v<kind, media_notice_task>)
                media.apply(task.notice);
            else if constexpr (std::is_same_v<kind, alarm_task>)
                doAlarmWork(task);
            else
                doMediaWork(task);
        },
        t);
}

bool anpr_unit::resetEngine(const engine_conf& conf, std::uint16_t width, std::uint16_t height)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    // The old engine goes first: the unit has none while the new one is built.
    plate_engine.reset();
    plate_engine = AtInterfaceBoundary(TARVO_LOG_SITE, std::unique_ptr<engine_like>(),
                                       [&] { return Engine__Create(conf, width, height); });
    if (!plate_engine) {
        TARVO_LOG(kLOG_ERROR, "fail: Engine__Create");
        return false;
    }
    TARVO_LOG(kLOG_DEBUG, "done");
    return true;
}

void anpr_unit::doSetupWork(setup_task& t)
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

} // namespace Tarvo::Support::AnprUnit
