/*
 * Delivers alarm texts to registered consumers on a thread of its own, each at its due time. raise
 * and raiseAfter queue a text through schedule; run sleeps on the condition variable until the
 * earliest entry is due, then calls onAlarm on a copy of the consumer list without holding the
 * lock. mDelivering and mDeliverer let removeAlarmConsumer wait out a delivery in flight, and
 * stop, also run by the destructor, drops what is pending and joins the thread.
 */
#include "plenar_host/alarm_producer.h"

#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <algorithm>

namespace plenar_host {

namespace {

using Tarvo::Support::kLOG_DEBUG;

constexpr Tarvo::Support::face_entry<alarm_producer> kAlarmProducerFaces[] = {
    {"alarm_producer_like", &Tarvo::Support::face_of<alarm_producer, Tarvo::alarm_producer_like>},
    {"like", &Tarvo::Support::face_of<alarm_producer, Tarvo::alarm_producer_like>},
};

} // namespace

// The delivery thread starts here and runs until stop().
alarm_producer::alarm_producer() : mThread([this] { run(); }) {}

alarm_producer::~alarm_producer()
{
    stop();
}

const void* alarm_producer::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kAlarmProducerFaces);
}

void* alarm_producer::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kAlarmProducerFaces);
}

bool alarm_producer::setupAlarmConsumer(Tarvo::alarm_consumer_like* consumer)
{
    if (consumer == nullptr)
        return false;
    try {
        Tarvo::Support::mutex_lock lock(mMutex);
        if (mRefuse)
            return false;
        // Registering the same consumer again keeps one entry, so it gets each alarm once.
        if (std::find(mConsumers.begin(), mConsumers.end(), consumer) == mConsumers.end())
            mConsumers.push_back(consumer);
        return true;
    } catch (...) {
        return false; // nothing may throw into the unit
    }
}

void alarm_producer::removeAlarmConsumer(Tarvo::alarm_consumer_like* consumer)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mConsumers.erase(std::remove(mConsumers.begin(), mConsumers.end(), consumer), mConsumers.end());
    // A delivery under way may still hold the old list; wait it out, unless
    // the consumer removes itself from inside onAlarm.
    const auto self = std::this_thread::get_id();
    while (mDelivering && mDeliverer != self)
        mChanged.wait(lock);
}

void alarm_producer::refuseConsumers(bool refuse)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mRefuse = refuse;
}

void alarm_producer::raise(std::string text)
{
    schedule(std::chrono::steady_clock::now(), std::move(text));
}

void alarm_producer::raiseAfter(std::string text, std::chrono::milliseconds delay)
{
    schedule(std::chrono::steady_clock::now() + delay, std::move(text));
}

void alarm_producer::schedule(std::chrono::steady_clock::time_point due, std::string text)
{
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        // Once stopping, new alarms are dropped without notice.
        if (mStopping)
            return;
        // The sequence number breaks ties between equal due times, so alarms due together go out
        // in the order they were scheduled.
        mPending.emplace(due, mSequence++, std::move(text));
    }
    mChanged.notify_all();
}

void alarm_producer::stop()
{
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        mStopping = true;
        // Pending alarms are discarded, not delivered; one that run has already taken still
        // reaches its consumers before the join returns.
        mPending.clear();
    }
    mChanged.notify_all();
    // joinable lets the destructor's call follow an explicit stop().
    if (mThread.joinable())
        mThread.join();
}

void alarm_producer::run()
{
    Tarvo::Support::mutex_lock lock(mMutex);
    for (;;) {
        if (mStopping)
            return;
        if (mPending.empty()) {
            mChanged.wait(lock);
            continue;
        }
        const auto due = std::get<0>(*mPending.begin());
        // The timed wait ends early when a sooner alarm is scheduled or stop is called; continue
        // re-reads the earliest entry.
        if (std::chrono::steady_clock::now() < due) {
            mChanged.wait_until(lock, due);
            continue;
        }
        auto node = mPending.extract(mPending.begin());
        const std::string text = std::move(std::get<2>(node.value()));
        // The copy lets onAlarm run without the lock, so a consumer may register, remove itself or
        // raise an alarm from inside it.
        const std::vector<Tarvo::alarm_consumer_like*> consumers = mConsumers;
        mDelivering = true;
        mDeliverer = std::this_thread::get_id();
        lock.unlock();
        TARVO_LOG(kLOG_DEBUG, "exec: onAlarm <%s> (consumers:%zu)", text.c_str(), consumers.size());
        for (Tarvo::alarm_consumer_like* consumer : consumers)
            consumer->onAlarm(text.c_str());
        lock.lock();
        mDelivering = false;
        // This counts consumer calls, not alarms: one alarm sent to three consumers adds three.
        mDelivered += consumers.size();
        mChanged.notify_all();
    }
}

std::size_t alarm_producer::delivered() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mDelivered;
}

std::size_t alarm_producer::pending() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mPending.size();
}

bool alarm_producer::waitDelivered(std::size_t n, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Tarvo::Support::mutex_lock lock(mMutex);
    while (mDelivered < n) {
        if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            return mDelivered >= n;
    }
    return true;
}

std::size_t alarm_producer::consumerCount() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mConsumers.size();
}

} // namespace plenar_host
