// The worker queue of the fake units: tasks run one at a time on the unit's
// worker thread; a stop request wakes the worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace plenar_host_fake {

class task_queue {
public:
    void post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mTasks.push_back(std::move(task));
        }
        mWake.notify_one();
    }
    void requestStop()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_one();
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = false;
    }
    // The next task, waiting for one; empty when a stop was requested and
    // `untilStop` is set, or when nothing came.
    std::function<void()> next(bool untilStop)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWake.wait(lock, [&] { return !mTasks.empty() || (untilStop && mStop); });
        if (mTasks.empty() || (untilStop && mStop))
            return {};
        auto task = std::move(mTasks.front());
        mTasks.pop_front();
        return task;
    }
    void clear()
    {
        std::deque<std::function<void()>> dropped;
        std::lock_guard<std::mutex> lock(mMutex);
        dropped.swap(mTasks);
    }

private:
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mTasks; // guarded by mMutex
    bool mStop = false;                       // guarded by mMutex
};

} // namespace plenar_host_fake
