/*
 * Records started, stopped and failed notices from units in arrival order, each with its status
 * and the reporting thread, and lets other threads wait for the nth notice of a kind for a unit.
 * record appends under mMutex and notifies mChanged. waitFor checks again with find after each
 * wakeup, and once more at the deadline. Notices are kept until clear.
 */
#include "plenar_host/unit_handler.h"

#include "tarvo/support/query_faces.h"

namespace plenar_host {

namespace {

// Both names resolve to the same unit_handler_like face.
constexpr Tarvo::Support::face_entry<unit_handler> kUnitHandlerFaces[] = {
    {"unit_handler_like", &Tarvo::Support::face_of<unit_handler, Tarvo::unit_handler_like>},
    {"like", &Tarvo::Support::face_of<unit_handler, Tarvo::unit_handler_like>},
};

} // namespace

const void* unit_handler::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kUnitHandlerFaces);
}

void* unit_handler::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kUnitHandlerFaces);
}

void unit_handler::onUnitStarted(Tarvo::like* unit)
{
    // Started and stopped notices carry status 0.
    record(unit_notice_kind::started, unit, 0);
}

void unit_handler::onUnitStopped(Tarvo::like* unit)
{
    record(unit_notice_kind::stopped, unit, 0);
}

void unit_handler::onUnitFailed(Tarvo::like* unit, int status)
{
    record(unit_notice_kind::failed, unit, status);
}

void unit_handler::record(unit_notice_kind kind, Tarvo::like* unit, int status)
{
    // A notice must never throw back into the unit; a notice that cannot be
    // recorded (no memory) is lost, and the waiter times out.
    try {
        Tarvo::Support::mutex_lock lock(mMutex);
        mNotices.push_back({kind, unit, status, std::this_thread::get_id()});
    } catch (...) {
        return;
    }
    // The notify comes after the lock is released and is skipped when the notice was lost.
    mChanged.notify_all();
}

bool unit_handler::waitStarted(unit_ref unit, std::chrono::milliseconds timeout, std::size_t count)
{
    return waitFor(unit_notice_kind::started, unit.get(), timeout, count).has_value();
}

bool unit_handler::waitStopped(unit_ref unit, std::chrono::milliseconds timeout, std::size_t count)
{
    return waitFor(unit_notice_kind::stopped, unit.get(), timeout, count).has_value();
}

std::optional<int> unit_handler::waitFailed(unit_ref unit, std::chrono::milliseconds timeout, std::size_t nth)
{
    return waitFor(unit_notice_kind::failed, unit.get(), timeout, nth);
}

std::optional<int> unit_handler::waitFor(unit_notice_kind kind, Tarvo::like* unit, std::chrono::milliseconds timeout,
                                         std::size_t nth)
{
    // The deadline is fixed once, so wakeups that find nothing do not extend the total wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Tarvo::Support::mutex_lock lock(mMutex);
    for (;;) {
        if (std::optional<int> found = find(kind, unit, nth))
            return found;
        if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            return find(kind, unit, nth);
    }
}

// nth counts from 1, and nth 0 succeeds at once with 0. Example: failures with statuses 3 then 5
// for a unit give 5 for nth 2, and nullopt for nth 3. The caller holds mMutex.
std::optional<int> unit_handler::find(unit_notice_kind kind, Tarvo::like* unit, std::size_t nth) const
{
    if (nth == 0)
        return 0;
    std::size_t seen = 0;
    for (const unit_notice& notice : mNotices) {
        if (notice.kind == kind && notice.unit == unit && ++seen == nth)
            return notice.status;
    }
    return std::nullopt;
}

std::size_t unit_handler::count(unit_notice_kind kind, unit_ref unit) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    std::size_t n = 0;
    for (const unit_notice& notice : mNotices)
        n += notice.kind == kind && notice.unit == unit.get() ? 1 : 0;
    return n;
}

// Statuses come back in the order they were recorded.
std::vector<int> unit_handler::failures(unit_ref unit) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    std::vector<int> statuses;
    for (const unit_notice& notice : mNotices) {
        if (notice.kind == unit_notice_kind::failed && notice.unit == unit.get())
            statuses.push_back(notice.status);
    }
    return statuses;
}

std::vector<unit_notice> unit_handler::notices() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mNotices;
}

void unit_handler::clear()
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mNotices.clear();
}

} // namespace plenar_host
