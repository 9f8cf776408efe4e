/*
 * Records every alarm open and close a unit reports, with its text and the reporting thread, and
 * answers counts and waits over them. openAlarm and closeAlarm both go through record, which
 * appends under the mutex and then wakes waiters. Each query takes the mutex and counts through
 * countOf, which relies on that lock being held.
 */
#include "plenar_host/alarm_log.h"

#include "tarvo/support/query_faces.h"

namespace plenar_host {

namespace {

constexpr Tarvo::Support::face_entry<alarm_log> kAlarmLogFaces[] = {
    {"alarm_log_like", &Tarvo::Support::face_of<alarm_log, Tarvo::alarm_log_like>},
    {"like", &Tarvo::Support::face_of<alarm_log, Tarvo::alarm_log_like>},
};

} // namespace

const void* alarm_log::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kAlarmLogFaces);
}

void* alarm_log::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kAlarmLogFaces);
}

void alarm_log::openAlarm(const char* text)
{
    record(true, text);
}

void alarm_log::closeAlarm(const char* text)
{
    record(false, text);
}

void alarm_log::record(bool open, const char* text)
{
    try {
        Tarvo::Support::mutex_lock lock(mMutex);
        // A null text is kept as an empty one, so it is counted under "" rather than dropped.
        mEvents.push_back({open, text != nullptr ? text : "", std::this_thread::get_id()});
    } catch (...) {
        return; // never throw into the unit
    }
    mChanged.notify_all();
}

std::vector<alarm_event> alarm_log::events() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mEvents;
}

// Every caller holds mMutex; each count is one pass over all events, matching both the kind and
// the exact text.
std::size_t alarm_log::countOf(bool open, const std::string& text) const
{
    std::size_t n = 0;
    for (const alarm_event& event : mEvents)
        n += event.open == open && event.text == text ? 1 : 0;
    return n;
}

std::size_t alarm_log::openCount(const std::string& text) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return countOf(true, text);
}

std::size_t alarm_log::closeCount(const std::string& text) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return countOf(false, text);
}

bool alarm_log::isOpen(const std::string& text) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    // Open means more opens than closes for that text: two opens and one close count as open, one
    // of each as closed.
    return countOf(true, text) > countOf(false, text);
}

bool alarm_log::waitCount(bool open, const std::string& text, std::chrono::milliseconds timeout,
                          std::size_t n) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Tarvo::Support::mutex_lock lock(mMutex);
    // An n of 0 returns true at once; on time-out the result is the last count against n.
    while (countOf(open, text) < n) {
        if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            return countOf(open, text) >= n;
    }
    return true;
}

bool alarm_log::waitOpened(const std::string& text, std::chrono::milliseconds timeout, std::size_t n) const
{
    return waitCount(true, text, timeout, n);
}

bool alarm_log::waitClosed(const std::string& text, std::chrono::milliseconds timeout, std::size_t n) const
{
    return waitCount(false, text, timeout, n);
}

} // namespace plenar_host
