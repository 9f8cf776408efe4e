// The host's alarm producer: delivers alarm texts to every registered
// consumer through onAlarm, on a thread of its own.
//
// `raise` delivers as soon as the thread gets to it, `raiseAfter` once its
// delay has passed; alarms go out in due order (equal times in the order
// raised), each to every consumer in registration order. The producer owns
// its thread and joins it in stop() and in its destructor; alarms not yet
// delivered then are dropped. Consumers are not owned: the host removes a
// consumer (or stops the producer) before the consumer goes away;
// removeAlarmConsumer returns only when no delivery to it is running.
//
// Thread-safe; no lock is held while a consumer runs.
#pragma once

#include "tarvo/host/alarm_consumer_like.h"
#include "tarvo/host/alarm_producer_like.h"
#include "tarvo/support/mutex.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace plenar_host {

class alarm_producer final : public Tarvo::alarm_producer_like {
public:
    alarm_producer();
    alarm_producer(const alarm_producer&) = delete;
    alarm_producer& operator=(const alarm_producer&) = delete;
    ~alarm_producer();

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // False for a null consumer or while told to refuse; registering the same
    // consumer again keeps one registration.
    bool setupAlarmConsumer(Tarvo::alarm_consumer_like* consumer) override;

    void removeAlarmConsumer(Tarvo::alarm_consumer_like* consumer);
    void refuseConsumers(bool refuse);

    // Ignored after stop().
    void raise(std::string text);
    void raiseAfter(std::string text, std::chrono::milliseconds delay);

    // Joins the thread; pending alarms are dropped. Idempotent.
    void stop();

    std::size_t delivered() const; // onAlarm calls made
    std::size_t pending() const;   // alarms raised and not yet delivered
    bool waitDelivered(std::size_t n, std::chrono::milliseconds timeout) const;
    std::size_t consumerCount() const;

private:
    using due_alarm = std::tuple<std::chrono::steady_clock::time_point, std::uint64_t, std::string>;

    void run();
    void schedule(std::chrono::steady_clock::time_point due, std::string text);

    mutable Tarvo::Support::mutex mMutex;
    mutable Tarvo::Support::condition_variable mChanged;
    std::vector<Tarvo::alarm_consumer_like*> mConsumers TARVO_GUARDED_BY(mMutex);
    std::set<due_alarm> mPending TARVO_GUARDED_BY(mMutex); // earliest first
    std::uint64_t mSequence TARVO_GUARDED_BY(mMutex) = 0;
    std::size_t mDelivered TARVO_GUARDED_BY(mMutex) = 0;
    bool mDelivering TARVO_GUARDED_BY(mMutex) = false;
    std::thread::id mDeliverer TARVO_GUARDED_BY(mMutex);
    bool mRefuse TARVO_GUARDED_BY(mMutex) = false;
    bool mStopping TARVO_GUARDED_BY(mMutex) = false;
    std::thread mThread;
};

} // namespace plenar_host
