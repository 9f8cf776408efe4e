/*
 * Collects text lines that registered stats providers push, either on demand or from a periodic
 * thread, and passes each line to an optional sink. A single mutex guards the providers, lines,
 * sink and the collecting and stopping flags. A single condition variable wakes line waiters,
 * waiters for a collection to end, and the periodic thread. collectNow runs one collection at a
 * time and calls providers without the lock, over a copied list. removeProvider and clearProviders
 * wait out a running collection unless they are called from the collecting thread itself.
 */
#include "plenar_host/stats_collector.h"

#include "tarvo/support/query_faces.h"

#include <algorithm>

namespace plenar_host {

namespace {

constexpr Tarvo::Support::face_entry<stats_collector> kStatsCollectorFaces[] = {
    {"stats_collector_like", &Tarvo::Support::face_of<stats_collector, Tarvo::stats_collector_like>},
    {"like", &Tarvo::Support::face_of<stats_collector, Tarvo::stats_collector_like>},
};

} // namespace

// Joins the periodic thread before the members it uses are destroyed.
stats_collector::~stats_collector()
{
    stop();
}

const void* stats_collector::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kStatsCollectorFaces);
}

void* stats_collector::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kStatsCollectorFaces);
}

// A null pointer, or refusal mode, returns false. Registering a provider that is already present
// returns true without adding it again.
bool stats_collector::setupStatsCollector(Tarvo::stats_provider_like* provider)
{
    if (provider == nullptr)
        return false;
    try {
        Tarvo::Support::mutex_lock lock(mMutex);
        if (mRefuse)
            return false;
        if (std::find(mProviders.begin(), mProviders.end(), provider) == mProviders.end())
            mProviders.push_back(provider);
        return true;
    } catch (...) {
        return false; // nothing may throw into the unit
    }
}

// The sink is copied under the lock and called after it is released, so it runs without mMutex
// held. The notify wakes waitLines.
void stats_collector::pushStats(const char* text)
{
    if (text == nullptr)
        return;
    std::function<void(const std::string&)> sink;
    try {
        std::string line(text);
        {
            Tarvo::Support::mutex_lock lock(mMutex);
            mLines.push_back(line);
            sink = mSink;
        }
        mChanged.notify_all();
        if (sink)
            sink(line);
    } catch (...) {
        // A line that cannot be kept is lost; the provider must not see it.
    }
}

void stats_collector::refuseProviders(bool refuse)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mRefuse = refuse;
}

// The caller holds lock. When the current thread is the collector, this returns at once rather
// than waiting on itself.
void stats_collector::waitCollectionDone(Tarvo::Support::mutex_lock& lock)
{
    const auto self = std::this_thread::get_id();
    while (mCollecting && mCollector != self)
        mChanged.wait(lock);
}

void stats_collector::removeProvider(Tarvo::stats_provider_like* provider)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mProviders.erase(std::remove(mProviders.begin(), mProviders.end(), provider), mProviders.end());
    waitCollectionDone(lock);
}

void stats_collector::clearProviders()
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mProviders.clear();
    waitCollectionDone(lock);
}

std::size_t stats_collector::providerCount() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mProviders.size();
}

void stats_collector::collectNow()
{
    std::vector<Tarvo::stats_provider_like*> providers;
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        // A second caller on another thread waits for the running collection to end, so
        // collections never overlap.
        if (mCollecting && mCollector == std::this_thread::get_id())
            return; // asked from inside a provider: the running collection covers it
        while (mCollecting)
            mChanged.wait(lock);
        mCollecting = true;
        mCollector = std::this_thread::get_id();
        // The copy lets providers be added or removed while they are being called.
        providers = mProviders;
    }
    for (Tarvo::stats_provider_like* provider : providers)
        provider->collectStats(*this);
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        mCollecting = false;
        mCollector = std::thread::id();
        ++mCollections;
    }
    mChanged.notify_all();
}

void stats_collector::startPeriodic(std::chrono::milliseconds period)
{
    // The period is clamped to at least 1 ms. Any earlier thread is stopped and joined before
    // mStopping is reset.
    period = std::max(period, std::chrono::milliseconds(1));
    stop();
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        mStopping = false;
    }
    mThread = std::thread([this, period] { runPeriodic(period); });
}

void stats_collector::runPeriodic(std::chrono::milliseconds period)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    // Deadlines advance by period from the start, so delays do not accumulate. After an overrun,
    // the next deadline has already passed and the wait returns at once.
    auto next = std::chrono::steady_clock::now() + period;
    while (!mStopping) {
        // Any notify_all, for example from pushStats, lands here. The loop then rechecks mStopping
        // and waits again for the same deadline.
        if (mChanged.wait_until(lock, next) != std::cv_status::timeout)
            continue; // woken before the period is up: stopped, or not
        if (mStopping)
            break;
        // collectNow takes mMutex itself, so the lock must be released around it.
        lock.unlock();
        collectNow();
        lock.lock();
        next += period;
    }
}

void stats_collector::stop()
{
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        // The flag is set under the lock, so the thread cannot miss it between its check and its
        // wait. It stays set until the next startPeriodic.
        mStopping = true;
    }
    mChanged.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void stats_collector::setLineSink(std::function<void(const std::string&)> sink)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mSink = std::move(sink);
}

std::vector<std::string> stats_collector::lines() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mLines;
}

bool stats_collector::waitLines(std::size_t n, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Tarvo::Support::mutex_lock lock(mMutex);
    while (mLines.size() < n) {
        // At the deadline the count is checked once more, so a line that arrives at the last
        // moment still counts.
        if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            return mLines.size() >= n;
    }
    return true;
}

std::size_t stats_collector::collections() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mCollections;
}

} // namespace plenar_host
