// worker_queues: the bounded task queues of a unit's worker thread and the
// decision whether that worker keeps running, under one mutex.
//
// A unit has Count queues, served in index order: the worker always takes the
// head of the first non-empty queue, so a lower index overtakes a higher one
// (setups before data, for example). Producers push from any thread; one
// worker pops.
//
// Why "running" lives here: a worker that tested a flag outside the queue
// lock and then waited on the queues could sleep through a stop that landed
// between the test and the wait, and never wake again with a silent producer.
// Here start(), stop() and pop() decide under the same lock, and pop() waits
// only while the worker is running and every queue is empty, so a stop is
// never missed. A stopped pop() leaves every task queued: what was put while
// the unit was stopped, or was still waiting at the stop, is served after the
// next start().
//
// Ownership: the queues own waiting tasks. A task is handed out by pop(), or
// handed back by a refused or overflowing push so that the caller aborts or
// destroys it after the lock is released (a task may release a frame, answer
// a host handler, ...: never under the lock). clear() and the destructor
// destroy waiting tasks outside the lock.
//
// Threads: every member may be called from any thread. The mutex is held only
// to count, push, pop and flip the running state.
//
// Test seam: setPopHook() installs a function called at the entry of every
// pop(), before the lock is taken - the point where a worker has decided to
// look for work but holds nothing. A test blocks the worker there, stops the
// queues, and lets it go on.
#pragma once

#include "tarvo/support/mutex.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace Tarvo::Support {

template <class Task, std::size_t Count>
class worker_queues {
public:
    using clock = std::chrono::steady_clock;
    using task_type = Task;

    // What pop() found.
    enum class outcome {
        task,      // `task` holds the head of the first non-empty queue
        stopped,   // the queues are stopped; every task stays queued
        timed_out, // every queue stayed empty until the deadline
        woken,     // woken before the deadline, still nothing to do
    };

    struct popped {
        outcome what;
        std::optional<Task> task; // set exactly when what == outcome::task
    };

    worker_queues() = default;
    worker_queues(const worker_queues&) = delete;
    worker_queues& operator=(const worker_queues&) = delete;
    ~worker_queues() { clear(); }

    // Appends `t` to queue `index` and wakes the worker; when that queue
    // already holds `bound` tasks, refuses and hands `t` back.
    std::optional<Task> push(std::size_t index, Task t, std::size_t bound)
    {
        {
            mutex_lock lock(mMutex);
            auto& q = mQueues.at(index);
            if (q.size() >= bound)
                return std::optional<Task>(std::move(t));
            q.push_back(std::move(t));
        }
        mWake.notify_one();
        return std::nullopt;
    }

    // Appends `t` to queue `index` and wakes the worker; when that queue
    // already holds `bound` tasks, its oldest is taken out first and handed
    // back. The new task is never refused (bound must be at least 1).
    std::optional<Task> pushDropOldest(std::size_t index, Task t, std::size_t bound)
    {
        std::optional<Task> oldest;
        {
            mutex_lock lock(mMutex);
            auto& q = mQueues.at(index);
            if (!q.empty() && q.size() >= bound) {
                oldest.emplace(std::move(q.front()));
                q.pop_front();
            }
            q.push_back(std::move(t));
        }
        mWake.notify_one();
        return oldest;
    }

    // Puts `t` back at the head of queue `index`, beyond any bound: a task the
    // worker took but could not serve keeps its turn.
    void pushFront(std::size_t index, Task t)
    {
        {
            mutex_lock lock(mMutex);
            mQueues.at(index).push_front(std::move(t));
        }
        mWake.notify_one();
    }

    // The worker's next step. Stopped: answers at once, taking nothing. A
    // task waiting: hands out the head of the first non-empty queue. Neither:
    // waits once (until `deadline`, when given) and looks again; a wake-up
    // that brings no task is reported, not retried, so the caller can do its
    // timed work.
    popped pop(const std::optional<clock::time_point>& deadline = std::nullopt)
    {
        return popAs(true, deadline);
    }

    // pop() for a worker that has been stopped but must still serve what its
    // peers send until they confirm their own end (a source's last notice,
    // say): hands out tasks whatever the running state and never answers
    // "stopped". The worker decides itself when its wind-down is over.
    popped popWindingDown(const std::optional<clock::time_point>& deadline = std::nullopt)
    {
        return popAs(false, deadline);
    }

    // Lets pop() hand out tasks again.
    void start()
    {
        mutex_lock lock(mMutex);
        mRunning = true;
    }

    // Makes every pop(), the one waiting now included, answer "stopped".
    // The wake-up is sent under the lock: a worker between its look at the
    // queues and its wait cannot be in between.
    void stop()
    {
        mutex_lock lock(mMutex);
        mRunning = false;
        mWake.notify_all();
    }

    bool running() const
    {
        mutex_lock lock(mMutex);
        return mRunning;
    }

    // Runs `change` under the queue lock, then wakes the worker: a worker
    // that has just found every queue empty and is about to wait cannot miss
    // what `change` did. `change` must not call out of the unit.
    template <class Change>
    void changeAndWake(Change&& change)
    {
        {
            mutex_lock lock(mMutex);
            change();
        }
        mWake.notify_all();
    }

    std::size_t size(std::size_t index) const
    {
        mutex_lock lock(mMutex);
        return mQueues.at(index).size();
    }

    // Destroys every waiting task, after the lock is released.
    void clear()
    {
        std::array<std::deque<Task>, Count> waiting;
        {
            mutex_lock lock(mMutex);
            waiting.swap(mQueues);
        }
    }

    // Test seam; see the opening comment. Install before the worker starts.
    void setPopHook(std::function<void()> hook) { mPopHook = std::move(hook); }

private:
    popped popAs(bool honourStop, const std::optional<clock::time_point>& deadline)
    {
        if (mPopHook)
            mPopHook();
        mutex_lock lock(mMutex);
        if (honourStop && !mRunning)
            return {outcome::stopped, std::nullopt};
        if (auto head = takeHead())
            return {outcome::task, std::move(head)};
        bool timedOut = false;
        if (deadline)
            timedOut = mWake.wait_until(lock, *deadline) == std::cv_status::timeout;
        else
            mWake.wait(lock);
        if (honourStop && !mRunning)
            return {outcome::stopped, std::nullopt};
        if (auto head = takeHead())
            return {outcome::task, std::move(head)};
        return {timedOut ? outcome::timed_out : outcome::woken, std::nullopt};
    }

    std::optional<Task> takeHead() TARVO_REQUIRES(mMutex)
    {
        for (auto& q : mQueues) {
            if (!q.empty()) {
                std::optional<Task> head(std::move(q.front()));
                q.pop_front();
                return head;
            }
        }
        return std::nullopt;
    }

    mutable mutex mMutex;
    mutable condition_variable mWake;
    std::array<std::deque<Task>, Count> mQueues TARVO_GUARDED_BY(mMutex);
    bool mRunning TARVO_GUARDED_BY(mMutex) = false;
    std::function<void()> mPopHook; // set before the worker starts; read by it only
};

} // namespace Tarvo::Support
