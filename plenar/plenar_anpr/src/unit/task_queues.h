// task_queues: the three bounded queues of an ANPR unit and whether its
// worker runs, under one mutex (worker_queues).
//
//   action  setups (at most kActionBound tasks) and media-source notices
//   alarm   alarms (at most kAlarmBound)
//   image   frames (at most kImageBound; a new frame pushes out the oldest)
//
// The worker takes the head of the first non-empty queue in that order, so
// setups and notices overtake alarms and alarms overtake frames.
//
// Media-source notices have room of their own beyond the setup bound. A
// refused notice could never be made up for - a lost shutdown notice would
// leave the unit's teardown waiting for it forever - while one source at a
// time sends at most three of them (start-up, hang-up, shutdown), so the
// extra room is never used up and the queue stays bounded.
//
// Stopping: the unit's shutdown stops the queues; pop() decides under the
// queue lock and waits only while the worker runs and every queue is empty,
// so a stop is never slept through. After the stop the worker winds down with
// popWindingDown(): it still serves every queue and waits for work, because
// the source's shutdown notice it waits for arrives through the action queue.
//
// Ownership: the queues own the waiting tasks; a pop hands one to the caller.
// Refused and pushed-out tasks are destroyed outside the lock (a frame task
// releases its frame).
//
// Threads: any thread may push and stop; one worker pops.
#pragma once

#include "unit_task.h"

#include "tarvo/support/plenar/worker_queues.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace Tarvo::Support::AnprUnit {

class task_queues {
public:
    using queues_type = worker_queues<unit_task, 3>;
    using clock = queues_type::clock;
    using outcome = queues_type::outcome;
    using popped = queues_type::popped;

    static constexpr std::uint8_t kActionBound = 4;
    static constexpr std::uint8_t kMediaNoticeRoom = 4;
    static constexpr std::uint8_t kAlarmBound = 2;
    static constexpr std::uint8_t kImageBound = 2;

    // Each put appends its task and wakes the worker, or, when the queue is
    // full, answers false; the refused task is destroyed on return, after
    // the lock was released.
    bool putSetup(setup_task t) { return put(kAction, std::move(t), kActionBound); }
    bool putMediaNotice(media_notice_task t)
    {
        return put(kAction, std::move(t), std::size_t{kActionBound} + kMediaNoticeRoom);
    }
    bool putAlarm(alarm_task t) { return put(kAlarm, std::move(t), kAlarmBound); }

    // Appends the frame task `t`; when the image queue was full, its oldest
    // task is taken out first and handed back for the caller to count and
    // destroy. Never refuses the new frame.
    std::optional<unit_task> putImage(frame_task t)
    {
        return mQueues.pushDropOldest(kImage, unit_task(std::move(t)), kImageBound);
    }

    // The worker's next task while the unit runs: see worker_queues::pop.
    popped pop(const std::optional<clock::time_point>& deadline) { return mQueues.pop(deadline); }
    // The worker's next task after the stop: see worker_queues::popWindingDown.
    popped popWindingDown() { return mQueues.popWindingDown(); }

    void start() { mQueues.start(); }
    void stop() { mQueues.stop(); }
    bool running() const { return mQueues.running(); }

    std::size_t actionCount() const { return mQueues.size(kAction); }
    std::size_t alarmCount() const { return mQueues.size(kAlarm); }
    std::size_t imageCount() const { return mQueues.size(kImage); }

    // Destroys every waiting task.
    void clear() { mQueues.clear(); }

    // Test seam: runs `hook` at the entry of every pop, before the lock.
    void setPopHook(std::function<void()> hook) { mQueues.setPopHook(std::move(hook)); }

private:
    enum : std::size_t { kAction = 0, kAlarm = 1, kImage = 2 };

    template <class Task>
    bool put(std::size_t index, Task&& t, std::size_t bound)
    {
        return !mQueues.push(index, unit_task(std::forward<Task>(t)), bound);
    }

    queues_type mQueues;
};

} // namespace Tarvo::Support::AnprUnit
