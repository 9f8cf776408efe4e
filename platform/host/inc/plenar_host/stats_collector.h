// The host's statistics collector: registers providers, gathers one line
// from each whenever asked (or periodically, on a thread of its own) and
// keeps every line pushed to it.
//
// A provider's collectStats is never run twice at once: collections are
// serialised (by a flag, not by holding a lock across the providers' code).
// Providers are not owned; the host removes a provider (or stops the
// collector and clears it) before the provider goes away, and
// removeProvider returns only when no collection is running. The periodic
// thread is joined by stop() and by the destructor.
//
// Thread-safe; no lock is held while a provider runs.
#pragma once

#include "tarvo/stats_collector_like.h"
#include "tarvo/stats_provider_like.h"
#include "tarvo/support/mutex.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace plenar_host {

class stats_collector final : public Tarvo::stats_collector_like {
public:
    stats_collector() = default;
    stats_collector(const stats_collector&) = delete;
    stats_collector& operator=(const stats_collector&) = delete;
    ~stats_collector();

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // False for a null provider or while told to refuse; the same provider
    // registered twice is asked once per collection.
    bool setupStatsCollector(Tarvo::stats_provider_like* provider) override;
    // A null text is ignored.
    void pushStats(const char* text) override;

    void refuseProviders(bool refuse);
    void removeProvider(Tarvo::stats_provider_like* provider);
    void clearProviders();
    std::size_t providerCount() const;

    // Asks every provider for its line, on the calling thread.
    void collectNow();
    // Collects every `period` on the collector's thread until stop().
    // A running periodic collection is restarted with the new period.
    void startPeriodic(std::chrono::milliseconds period);
    void stop();

    // Called (outside the collector's lock, on the pushing thread) with every
    // line as it arrives; for programs that stream statistics out.
    void setLineSink(std::function<void(const std::string&)> sink);

    std::vector<std::string> lines() const;
    bool waitLines(std::size_t n, std::chrono::milliseconds timeout) const;
    std::size_t collections() const;

private:
    void waitCollectionDone(Tarvo::Support::mutex_lock& lock) TARVO_REQUIRES(mMutex);
    // The body of the periodic thread.
    void runPeriodic(std::chrono::milliseconds period);

    mutable Tarvo::Support::mutex mMutex;
    mutable Tarvo::Support::condition_variable mChanged;
    std::vector<Tarvo::stats_provider_like*> mProviders TARVO_GUARDED_BY(mMutex);
    std::vector<std::string> mLines TARVO_GUARDED_BY(mMutex);
    std::function<void(const std::string&)> mSink TARVO_GUARDED_BY(mMutex);
    std::size_t mCollections TARVO_GUARDED_BY(mMutex) = 0;
    bool mCollecting TARVO_GUARDED_BY(mMutex) = false;
    std::thread::id mCollector TARVO_GUARDED_BY(mMutex);
    bool mRefuse TARVO_GUARDED_BY(mMutex) = false;
    bool mStopping TARVO_GUARDED_BY(mMutex) = false;
    std::thread mThread; // started and joined by the control thread only
};

} // namespace plenar_host
