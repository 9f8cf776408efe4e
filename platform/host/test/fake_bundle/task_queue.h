// The worker queue of the fake units: tasks run one at a time on the unit's
// worker thread; a stop request wakes the worker.
#pragma once

#include "tarvo/support/mutex.h"

#include <deque>
#include <functional>

namespace plenar_host_fake {

class task_queue {
public:
    void post(std::function<void()> task)
    {
        {
            Tarvo::Support::mutex_lock lock(mMutex);
            mTasks.push_back(std::move(task));
        }
        mWake.notify_one();
    }
    void requestStop()
    {
        {
            Tarvo::Support::mutex_lock lock(mMutex);
            mStop = true;
        }
        mWake.notify_one();
    }
    void reset()
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        mStop = false;
    }
    // The next task, waiting for one; empty when a stop was requested and
    // `untilStop` is set, or when nothing came.
    std::function<void()> next(bool untilStop)
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        while (mTasks.empty() && !(untilStop && mStop))
            mWake.wait(lock);
        if (mTasks.empty() || (untilStop && mStop))
            return {};
        auto task = std::move(mTasks.front());
        mTasks.pop_front();
        return task;
    }
    void clear()
    {
        std::deque<std::function<void()>> dropped;
        Tarvo::Support::mutex_lock lock(mMutex);
        dropped.swap(mTasks);
    }

private:
    Tarvo::Support::mutex mMutex;
    Tarvo::Support::condition_variable mWake;
    std::deque<std::function<void()>> mTasks TARVO_GUARDED_BY(mMutex);
    bool mStop TARVO_GUARDED_BY(mMutex) = false;
};

} // namespace plenar_host_fake
