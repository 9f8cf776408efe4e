// unit_base: lifecycle, queueing and the worker loop; see unit_base.h.
#include "tarvo/support/plenar/unit_base.h"

#include "tarvo/status.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/query_faces.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

namespace Tarvo::Support {

namespace {

// "unit_like", "destroyable_like" and "like" all give the same unit_like view.
constexpr face_entry<unit_base> kUnitBaseFaces[] = {
    {"unit_like", &face_of<unit_base, Tarvo::unit_like>},
    {"destroyable_like", &face_of<unit_base, Tarvo::unit_like>},
    {"like", &face_of<unit_base, Tarvo::unit_like>},
};

} // namespace

// Queue limits of 0 are raised to 1, so each queue holds at least one task. An idle period of 0
// turns idle work off.
unit_base::unit_base(const char* name, std::uint8_t confQueueLimit, std::uint8_t dataQueueLimit,
                     std::uint32_t idlePeriodMs)
    : mName(name != nullptr ? name : "")
    , mConfQueueLimit(std::max<std::uint8_t>(confQueueLimit, 1))
    , mDataQueueLimit(std::max<std::uint8_t>(dataQueueLimit, 1))
    , mIdlePeriodMs(idlePeriodMs)
{
}

unit_base::~unit_base()
{
    // A unit destroyed while running is stopped and joined here, under the same lock as startup
    // and shutdown.
    mutex_lock lock(mLifecycle);
    stopWorker();
}

const void* unit_base::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kUnitBaseFaces);
}

void* unit_base::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kUnitBaseFaces);
}

void unit_base::destroy()
{
    {
        mutex_lock lock(mLifecycle);
        if (mThread.joinable()) {
            TARVO_LOG(kLOG_WARNING, "[%s] warn: destroyed while running", mName.c_str());
            // Stopping here means the destructor later finds no joinable thread. The warning marks
            // that shutdown was skipped.
            stopWorker();
        }
    }
    delete this;
}

const char* unit_base::getName() const
{
    return mName.c_str();
}

void unit_base::setup(Tarvo::async_action_handler_like* handler, const char* conf)
{
    TARVO_LOG(kLOG_DEBUG, "[%s] exec", mName.c_str());
    if (handler == nullptr) {
        // Nobody could hear the outcome.
        TARVO_LOG(kLOG_ERROR, "[%s] fail: kS_INVALID_PARAMS (aHandler)", mName.c_str());
        return;
    }
    // The setup is queued for the worker, not run here. A throw while building or queueing the
    // task is caught and logged at the boundary.
    AtInterfaceBoundary(TARVO_LOG_SITE, [&] {
        // A null conf is queued as an empty string.
        auto t = std::make_shared<conf_task>(handler, conf != nullptr ? conf : "");
        // When the conf queue already holds mConfQueueLimit tasks, the task handed back is aborted
        // at once on the caller's thread.
        if (auto refused = mQueues.push(kConfQueue, std::shared_ptr<task>(std::move(t)), mConfQueueLimit))
            (*refused)->abort(*this);
    });
}

void unit_base::startup(Tarvo::unit_handler_like* handler)
{
    TARVO_LOG(kLOG_DEBUG, "[%s] exec", mName.c_str());
    if (handler == nullptr) {
        TARVO_LOG(kLOG_ERROR, "[%s] fail: kS_INVALID_PARAMS (unit-handler)", mName.c_str());
        return;
    }
    Tarvo::unit_handler_like* refusedTo = nullptr;
    {
        mutex_lock lock(mLifecycle);
        if (mThread.joinable()) {
            // A running unit refuses the new startup; kS_INVALID_OPERATION goes to the handler of
            // the running start, outside the lock.
            refusedTo = mHandler;
        } else {
            // The queues are started before the thread so the worker's first pop does not find
            // them stopped. If the thread cannot be created they are stopped again and no handler
            // is kept.
            mQueues.start();
            try {
                mThread = std::thread(&unit_base::doManyWork, this, handler);
            } catch (const std::exception& e) {
                mQueues.stop();
                TARVO_LOG(kLOG_ERROR, "[%s] fail: exception <%s>", mName.c_str(), e.what());
                return;
            }
            // The worker uses the handler passed as its argument; this field only serves to answer
            // a refused second startup.
            mHandler = handler;
            TARVO_LOG(kLOG_DEBUG, "[%s] done", mName.c_str());
            return;
        }
    }
    // The second startup: the handler of the first hears of it; the new one
    // is not stored.
    TARVO_LOG(kLOG_ERROR, "[%s] fail: kS_INVALID_OPERATION (thread is joinable)", mName.c_str());
    if (refusedTo != nullptr)
        refusedTo->onUnitFailed(identity(), Tarvo::kS_INVALID_OPERATION);
}

void unit_base::shutdown()
{
    TARVO_LOG(kLOG_DEBUG, "[%s] exec", mName.c_str());
    mutex_lock lock(mLifecycle);
    // Shutdown blocks until the worker has left its loop and sent onUnitStopped.
    if (!stopWorker()) {
        TARVO_LOG(kLOG_WARNING, "[%s] fail: kS_INVALID_OPERATION (thread is not joinable)", mName.c_str());
        return;
    }
    TARVO_LOG(kLOG_DEBUG, "[%s] done", mName.c_str());
}

bool unit_base::stopWorker()
{
    if (!mThread.joinable())
        return false;
    // Decided under the queue lock: a worker about to wait cannot miss it.
    mQueues.stop();
    // Joining while mLifecycle is held makes a concurrent startup wait until this worker has fully
    // ended.
    mThread.join();
    return true;
}

std::shared_ptr<unit_base::task> unit_base::pushData(std::shared_ptr<task> t)
{
    // When the data queue is full, the oldest task is removed and handed back to the caller, and
    // the new one is kept.
    auto dropped = mQueues.pushDropOldest(kDataQueue, std::move(t), mDataQueueLimit);
    return dropped ? std::move(*dropped) : nullptr;
}

void unit_base::doManyWork(Tarvo::unit_handler_like* handler)
{
    TARVO_LOG(kLOG_DEBUG, "[%s] exec", mName.c_str());
    // onUnitStarted and onUnitStopped come from the worker thread, not from the caller of startup
    // or shutdown.
    handler->onUnitStarted(identity());
    for (;;) {
        std::optional<queues_type::clock::time_point> deadline;
        if (mIdlePeriodMs != 0)
            deadline = queues_type::clock::now() + std::chrono::milliseconds(mIdlePeriodMs);
        auto next = mQueues.pop(deadline);
        // A stopped pop takes nothing: what is queued waits for the next
        // startup, setups included, so every action is answered in the end.
        if (next.what == queues_type::outcome::stopped)
            break;
        // A failing task is logged and dropped; the loop goes on.
        if (next.task)
            AtInterfaceBoundary(TARVO_LOG_SITE, [&] { (*next.task)->execute(*this); });
        else if (mIdlePeriodMs != 0)
            AtInterfaceBoundary(TARVO_LOG_SITE, [&] { doIdleWork(); });
    }
    handler->onUnitStopped(identity());
    TARVO_LOG(kLOG_DEBUG, "[%s] done", mName.c_str());
}

void unit_base::doSetupAbort(conf_task& task)
{
    // A setup refused for a full conf queue is answered kS_BUSY, so its handler still hears an
    // outcome.
    async_result result(Tarvo::kS_BUSY);
    task.handler()->onActionDone(identity(), &result);
    TARVO_LOG(kLOG_WARNING, "[%s] done (queue overflow)", mName.c_str());
}

void unit_base::doSetupWork(conf_task& task)
{
    // The default setup accepts any conf and answers kS_OK.
    async_result result(Tarvo::kS_OK);
    task.handler()->onActionDone(identity(), &result);
}

void unit_base::doDataAbort(data_task&)
{
    // By default a dropped data task is only logged.
    TARVO_LOG(kLOG_WARNING, "[%s] done (queue overflow)", mName.c_str());
}

// Data work and idle work do nothing by default; derived units override them.
void unit_base::doDataWork(data_task&) {}

void unit_base::doIdleWork() {}

} // namespace Tarvo::Support
