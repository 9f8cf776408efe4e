// Test units over the worker framework: a track consumer whose data work and
// idle work are test functions, and seams to hold its worker at the start of
// each look for work.
#pragma once

#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/plenar/consumer/anpr_consumer.h"
#include "tarvo/support/plenar/queue_stats_provider.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace unit_testing {

struct test_stats final : Tarvo::Support::queue_stats_provider {
    explicit test_stats(const char* name) : queue_stats_provider("test", name) {}
};

// Everything a test sets is set before startup; the worker only reads it.
class test_unit final : public Tarvo::Support::anpr_track_consumer_unit<test_stats> {
public:
    using anpr_track_consumer_unit::anpr_track_consumer_unit;
    using unit_base::setPopHook;
    using unit_base::workerRunning;

    std::function<void(data_task&)> onData;

protected:
    void doDataWork(data_task& task) override
    {
        if (onData)
            onData(task);
    }
};

// A unit with an idle period, counting its idle calls.
class idle_unit final : public Tarvo::Support::unit_base {
public:
    explicit idle_unit(std::uint32_t idleMs) : unit_base("idle", 2, 8, idleMs) {}

    int idleCalls()
    {
        std::lock_guard lock(mMutex);
        return mIdle;
    }
    bool waitIdleCalls(int n)
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(20), [&] { return mIdle >= n; });
    }

protected:
    void doIdleWork() override
    {
        std::lock_guard lock(mMutex);
        ++mIdle;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mIdle = 0;
};

// Holds the worker in its pop hook from the `from`-th look for work on,
// until released; counts how many looks have entered.
class pop_gate {
public:
    explicit pop_gate(int from) : mFrom(from) {}

    std::function<void()> hook()
    {
        return [this] {
            std::unique_lock lock(mMutex);
            ++mEntered;
            mChanged.notify_all();
            if (mEntered >= mFrom)
                mChanged.wait(lock, [&] { return mOpen; });
        };
    }
    bool waitHeld()
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(20), [&] { return mEntered >= mFrom; });
    }
    void open()
    {
        std::lock_guard lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }

private:
    const int mFrom;
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mEntered = 0;
    bool mOpen = false;
};

// An empty list stamped `ts`, one reference for the caller.
inline Tarvo::Support::blob_ptr Report(std::uint64_t ts)
{
    return Tarvo::Support::blob_ptr::adopt(Tarvo::Support::BlobListCreate(ts, nullptr, nullptr, nullptr));
}

} // namespace unit_testing
