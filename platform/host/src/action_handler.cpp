/*
 * Records the completion notice of each asynchronous action a unit reports, with the result's
 * status and the reporting thread, and lets a control thread wait for a unit's nth notice.
 * onActionDone appends under the mutex and wakes the waiters; waitActionDone sleeps on the
 * condition variable until find sees the notice or the deadline passes.
 */
#include "plenar_host/action_handler.h"

#include "tarvo/async_result_like.h"
#include "tarvo/support/query_faces.h"

namespace plenar_host {

namespace {

// Both names give the same async_action_handler_like face, so a query for the plain identity
// yields the same pointer as one for the handler face.
constexpr Tarvo::Support::face_entry<action_handler> kActionHandlerFaces[] = {
    {"async_action_handler_like", &Tarvo::Support::face_of<action_handler, Tarvo::async_action_handler_like>},
    {"like", &Tarvo::Support::face_of<action_handler, Tarvo::async_action_handler_like>},
};

} // namespace

const void* action_handler::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kActionHandlerFaces);
}

void* action_handler::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kActionHandlerFaces);
}

void action_handler::onActionDone(Tarvo::like* unit, Tarvo::async_result_like* result)
{
    // Read now: the result dies when this call returns.
    const int status = result != nullptr ? result->getStat() : kNoResult;
    try {
        Tarvo::Support::mutex_lock lock(mMutex);
        mNotices.push_back({unit, status, std::this_thread::get_id()});
    } catch (...) {
        return; // never throw into the unit; the waiter times out
    }
    mChanged.notify_all();
}

std::optional<int> action_handler::waitActionDone(unit_ref unit, std::chrono::milliseconds timeout, std::size_t nth)
{
    // Without this, find's ++seen could never equal 0 and every call would wait out the whole
    // time-out.
    if (nth == 0)
        nth = 1;
    // The deadline is fixed once, so wake-ups for other units' notices do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Tarvo::Support::mutex_lock lock(mMutex);
    for (;;) {
        if (std::optional<int> found = find(unit.get(), nth))
            return found;
        // One last look on time-out catches a notice recorded just as the deadline passed.
        if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            return find(unit.get(), nth);
    }
}

// Runs with mMutex held by the caller. nth counts only this unit's notices in arrival order: with
// notices from A, B, A, nth 2 for A returns the third entry's status.
std::optional<int> action_handler::find(Tarvo::like* unit, std::size_t nth) const
{
    std::size_t seen = 0;
    for (const action_notice& notice : mNotices) {
        if (notice.unit == unit && ++seen == nth)
            return notice.status;
    }
    return std::nullopt;
}

std::size_t action_handler::count(unit_ref unit) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    std::size_t n = 0;
    for (const action_notice& notice : mNotices)
        n += notice.unit == unit.get() ? 1 : 0;
    return n;
}

std::vector<int> action_handler::results(unit_ref unit) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    std::vector<int> statuses;
    for (const action_notice& notice : mNotices) {
        if (notice.unit == unit.get())
            statuses.push_back(notice.status);
    }
    return statuses;
}

std::vector<action_notice> action_handler::notices() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mNotices;
}

void action_handler::clear()
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mNotices.clear();
}

} // namespace plenar_host
