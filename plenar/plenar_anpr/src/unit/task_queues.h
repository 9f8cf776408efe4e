// task_queues: the three bounded queues of an ANPR unit, sharing one mutex
// and one condition variable.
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
// Ownership: the queues own the waiting tasks; pop() hands one to the caller.
// Tasks are destroyed outside the lock (a frame task releases its frame).
//
// Threads: any thread may push; one worker pops. The mutex is held only to
// count, push and pop. Each push wakes the worker once, after unlocking.
#pragma once

#include "unit_task.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace Tarvo::Support::AnprUnit {

class task_queues {
public:
    using clock = std::chrono::steady_clock;

    static constexpr std::uint8_t kActionBound = 4;
    static constexpr std::uint8_t kMediaNoticeRoom = 4;
    static constexpr std::uint8_t kAlarmBound = 2;
    static constexpr std::uint8_t kImageBound = 2;

    task_queues() = default;
    task_queues(const task_queues&) = delete;
    task_queues& operator=(const task_queues&) = delete;
    ~task_queues();

    // Each put appends `t` and wakes the worker, or, when its queue is full,
    // destroys `t` and answers false.
    bool putSetup(std::unique_ptr<task> t);
    bool putMediaNotice(std::unique_ptr<task> t);
    bool putAlarm(std::unique_ptr<task> t);

    // Appends the frame task `t`; when the image queue was full, its oldest
    // task is taken out first and handed back for the caller to count and
    // destroy. Never refuses the new frame.
    std::unique_ptr<task> putImage(std::unique_ptr<task> t);

    // The head of the first non-empty queue (action, alarm, image). When all
    // are empty, waits once - until `deadline` when one is given - and looks
    // again; null when they are still empty. `timedOut` tells whether that
    // wait ended at the deadline rather than by a wake-up.
    std::unique_ptr<task> pop(const std::optional<clock::time_point>& deadline, bool& timedOut);

    // Runs `change` under the queue lock, then wakes the worker: a worker
    // that has just found every queue empty and is about to wait cannot miss
    // what `change` did.
    template <class Change>
    void changeAndWake(Change&& change)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            change();
        }
        mCond.notify_all();
    }

    std::size_t actionCount() const;
    std::size_t alarmCount() const;
    std::size_t imageCount() const;

    // Destroys every waiting task.
    void clear();

private:
    using queue = std::deque<std::unique_ptr<task>>;

    bool put(queue& q, std::size_t bound, std::unique_ptr<task>& t);
    std::unique_ptr<task> takeHead(); // mMutex held

    mutable std::mutex mMutex;
    std::condition_variable mCond;
    queue mAction; // guarded by mMutex
    queue mAlarm;  // guarded by mMutex
    queue mImage;  // guarded by mMutex
};

} // namespace Tarvo::Support::AnprUnit
