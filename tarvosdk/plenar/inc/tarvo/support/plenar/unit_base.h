// unit_base: a unit with one worker thread and two bounded task queues, the
// base of the units that work on tracks (make/model, seat-belt; see
// consumer/anpr_consumer.h).
//
// The host's threads only enqueue: `setup` queues a configuration action (a
// conf_task), producers queue work items (data_tasks). The worker runs one
// task at a time, setup tasks before data tasks, and calls the derived unit's
// doSetupWork / doDataWork. A setup refused by a full queue is aborted at once
// on the caller's thread (its handler hears kS_BUSY before `setup` returns).
//
// Lifecycle: created -> startup -> running -> shutdown -> stopped -> startup
// ... -> destroy. Tasks queued while the unit is not running, and tasks still
// queued when it stops, wait for the next startup; a task the worker has taken
// is always run to its end. destroy() stops and joins a worker that is still
// running before anything is torn down, so a forgotten shutdown costs no more
// than a shutdown. Tasks still queued at destroy are released unanswered.
//
// Ownership: the unit owns its worker and every queued task (a data task
// holds one reference of its blob). Handlers are the host's and outlive the
// unit.
//
// Threads: setup, startup, shutdown and destroy come from host control
// threads; lifecycle calls are serialised by their own mutex, which is held
// while the worker is started or joined but never while a handler is called.
// The queues and the running state share the queue lock (worker_queues.h),
// so a shutdown is never slept through. The worker sends onUnitStarted,
// onUnitStopped and every onActionDone of a taken task.
//
// Slot order after the unit_like slots: destructor, doSetupAbort,
// doSetupWork, doDataAbort, doDataWork, doIdleWork.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/mutex.h"
#include "tarvo/support/plenar/worker_queues.h"
#include "tarvo/unit_like.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Tarvo::Support {

class unit_base : public Tarvo::unit_like {
public:
    // One queued piece of work. execute runs it on the worker; abort ends it
    // unrun (a full queue), on the thread that found the queue full.
    class task {
    public:
        virtual ~task() = default;
        virtual void execute(unit_base& unit) = 0;
        virtual void abort(unit_base& unit) = 0;
    };

    // A configuration action requested by the host.
    class conf_task final : public task {
    public:
        conf_task(Tarvo::async_action_handler_like* handler, std::string conf)
            : mHandler(handler), mConf(std::move(conf))
        {
        }
        void execute(unit_base& unit) override { unit.doSetupWork(*this); }
        void abort(unit_base& unit) override { unit.doSetupAbort(*this); }

        Tarvo::async_action_handler_like* handler() const noexcept { return mHandler; }
        const std::string& conf() const noexcept { return mConf; }

    private:
        Tarvo::async_action_handler_like* const mHandler; // not owned, never null
        const std::string mConf;
    };

    // A work item from a producer: one reference to its blob.
    class data_task final : public task {
    public:
        explicit data_task(Tarvo::blob_like* blob) noexcept : mBlob(blob) {}
        void execute(unit_base& unit) override { unit.doDataWork(*this); }
        void abort(unit_base& unit) override { unit.doDataAbort(*this); }

        Tarvo::blob_like* blob() const noexcept { return mBlob.get(); }

    private:
        const blob_ptr mBlob;
    };

    // Queue indices: setups are served first.
    static constexpr std::size_t kConfQueue = 0;
    static constexpr std::size_t kDataQueue = 1;

    // A limit of 0 counts as 1. idlePeriodMs 0: the worker sleeps until woken
    // and never calls doIdleWork.
    unit_base(const char* name, std::uint8_t confQueueLimit, std::uint8_t dataQueueLimit,
              std::uint32_t idlePeriodMs);
    unit_base(const unit_base&) = delete;
    unit_base& operator=(const unit_base&) = delete;

    // "unit_like", "destroyable_like" and "like".
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // Stops and joins a running worker first, then deletes the unit.
    void destroy() override;
    const char* getName() const override;
    void setup(Tarvo::async_action_handler_like* handler, const char* conf) override;
    void startup(Tarvo::unit_handler_like* handler) override;
    void shutdown() override;

    // Stops and joins a worker still running; a derived unit is already gone
    // by then, so destroy() does this before any destructor runs.
    virtual ~unit_base();

protected:
    // Default: answers kS_BUSY, then logs "[name] done (queue overflow)".
    virtual void doSetupAbort(conf_task& task);
    // Default: answers kS_OK; the text is not used.
    virtual void doSetupWork(conf_task& task);
    // Default: logs "[name] done (queue overflow)".
    virtual void doDataAbort(data_task& task);
    // Default: nothing.
    virtual void doDataWork(data_task& task);
    // Default: nothing. Called after an idle wait when idlePeriodMs is not 0.
    virtual void doIdleWork();

    // The identity sent with every notice: queryLike("like"), which a
    // derived unit may point at another face.
    Tarvo::like* identity() noexcept { return static_cast<Tarvo::like*>(queryLike("like")); }

    // Queues a data task, dropping the oldest beyond the data queue limit;
    // the dropped task, if any, is handed back to be aborted by the caller
    // outside the lock.
    std::shared_ptr<task> pushData(std::shared_ptr<task> t);

    // Statistics of offered work items, written by producers without a lock.
    void noteOffered(std::uint64_t ts) noexcept
    {
        mLastTs.store(ts, std::memory_order_relaxed);
        mOfferedCount.fetch_add(1, std::memory_order_relaxed);
    }
    void noteDropped() noexcept { mDroppedCount.fetch_add(1, std::memory_order_relaxed); }

public:
    std::uint64_t lastTs() const noexcept { return mLastTs.load(std::memory_order_relaxed); }
    std::size_t offeredCount() const noexcept { return mOfferedCount.load(std::memory_order_relaxed); }
    std::size_t droppedCount() const noexcept { return mDroppedCount.load(std::memory_order_relaxed); }
    // Tasks waiting in queue kConfQueue or kDataQueue.
    std::size_t queued(std::size_t index) const { return mQueues.size(index); }

protected:
    // Test seam: called at the entry of each of the worker's looks for work,
    // holding nothing. Install before startup.
    void setPopHook(std::function<void()> hook) { mQueues.setPopHook(std::move(hook)); }
    bool workerRunning() const { return mQueues.running(); }

private:
    using queues_type = worker_queues<std::shared_ptr<task>, 2>;

    void doManyWork(Tarvo::unit_handler_like* handler);
    // Stops and joins the worker if it runs; false when there was none.
    bool stopWorker() TARVO_REQUIRES(mLifecycle);

    const std::string mName;
    std::atomic<std::uint64_t> mLastTs{0};
    std::atomic<std::size_t> mOfferedCount{0};
    std::atomic<std::size_t> mDroppedCount{0};

    mutex mLifecycle; // serialises startup, shutdown and destroy
    Tarvo::unit_handler_like* mHandler TARVO_GUARDED_BY(mLifecycle) = nullptr;
    std::thread mThread TARVO_GUARDED_BY(mLifecycle);

    queues_type mQueues;
    const std::uint8_t mConfQueueLimit;
    const std::uint8_t mDataQueueLimit;
    const std::uint32_t mIdlePeriodMs;
};

} // namespace Tarvo::Support
