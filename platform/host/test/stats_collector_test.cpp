/*
 * Exercises stats_collector through counting_provider, which pushes one numbered line per
 * collection and can be held inside collectStats. Registration is checked for null, duplicate and
 * refused providers, and lines for their order, their streaming to the sink and the collection
 * count. The two threaded tests check that periodic and manual collections never overlap inside a
 * provider, and that clearing providers blocks until a held collection has left it.
 */
#include "plenar_host/stats_collector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using plenar_host::stats_collector;

// Pushes "<name>:<n>" with n counting its collections; can be held inside
// collectStats, and checks it is never run twice at once.
class counting_provider final : public Tarvo::stats_provider_like {
public:
    explicit counting_provider(std::string name) : mName(std::move(name)) {}
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }
    // Flags an overlap when another collection is already inside, then announces that it is inside
    // and blocks while hold is set; the line is pushed only after running is cleared.
    void collectStats(Tarvo::stats_collector_like& collector) override
    {
        if (running.exchange(true))
            overlapped.store(true);
        {
            std::unique_lock<std::mutex> lock(mutex);
            inside = true;
            changed.notify_all();
            changed.wait(lock, [&] { return !hold; });
            inside = false;
        }
        changed.notify_all();
        const std::string line = mName + ":" + std::to_string(++mCount);
        running.store(false);
        collector.pushStats(line.c_str());
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    bool inside = false;
    std::atomic<bool> running{false};
    std::atomic<bool> overlapped{false};

private:
    const std::string mName;
    int mCount = 0;
};

TEST(StatsCollector, RegistersProvidersOnceAndKeepsTheirLines)
{
    stats_collector collector;
    counting_provider a("a"), b("b");
    EXPECT_FALSE(collector.setupStatsCollector(nullptr));
    EXPECT_TRUE(collector.setupStatsCollector(&a));
    // Registering a provider twice is accepted, yet it is kept once: the count below is 2.
    EXPECT_TRUE(collector.setupStatsCollector(&a));
    collector.refuseProviders(true);
    EXPECT_FALSE(collector.setupStatsCollector(&b));
    collector.refuseProviders(false);
    EXPECT_TRUE(collector.setupStatsCollector(&b));
    EXPECT_EQ(collector.providerCount(), 2u);

    std::vector<std::string> streamed;
    collector.setLineSink([&](const std::string& line) { streamed.push_back(line); });
    collector.collectNow();
    // A null line is ignored: no entry appears between the two collections.
    collector.pushStats(nullptr);
    collector.collectNow();
    // Each collection visits the providers in registration order.
    EXPECT_EQ(collector.lines(), (std::vector<std::string>{"a:1", "b:1", "a:2", "b:2"}));
    EXPECT_EQ(streamed, collector.lines());
    EXPECT_EQ(collector.collections(), 2u);

    collector.removeProvider(&a);
    collector.collectNow();
    EXPECT_EQ(collector.lines().back(), "b:3");
    EXPECT_EQ(collector.queryLike("like"), collector.queryLike("stats_collector_like"));
}

TEST(StatsCollector, PeriodicCollectionRunsOnItsOwnThreadUntilStopped)
{
    stats_collector collector;
    counting_provider provider("p");
    ASSERT_TRUE(collector.setupStatsCollector(&provider));
    collector.startPeriodic(5ms);
    // Collections from the periodic thread and from here are serialised.
    for (int i = 0; i < 5; ++i)
        collector.collectNow();
    // Eight lines need the five manual collections plus at least three from the 5 ms thread.
    ASSERT_TRUE(collector.waitLines(8, 10s));
    collector.stop();
    const auto seen = collector.lines().size();
    // Four periods later no line has been added, so stop ended the thread.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(collector.lines().size(), seen);
    EXPECT_FALSE(provider.overlapped.load());
}

// The host removes a provider before destroying it: removal must wait for a
// collection that is still inside the provider.
TEST(StatsCollector, RemoveWaitsForACollectionInProgress)
{
    stats_collector collector;
    counting_provider provider("p");
    provider.hold = true;
    ASSERT_TRUE(collector.setupStatsCollector(&provider));
    std::thread collecting([&] { collector.collectNow(); });
    {
        std::unique_lock<std::mutex> lock(provider.mutex);
        // Waits until the collecting thread is blocked inside the provider.
        ASSERT_TRUE(provider.changed.wait_for(lock, 10s, [&] { return provider.inside; }));
    }
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        collector.clearProviders();
        removed.store(true);
    });
    std::this_thread::sleep_for(20ms);
    // After 20 ms the removal is still blocked behind the held collection.
    EXPECT_FALSE(removed.load());
    {
        std::lock_guard<std::mutex> lock(provider.mutex);
        // hold is cleared under the mutex so the provider's wait predicate cannot miss it.
        provider.hold = false;
    }
    provider.changed.notify_all();
    remover.join();
    collecting.join();
    EXPECT_TRUE(removed.load());
    EXPECT_EQ(collector.providerCount(), 0u);
    // The held collection finished and pushed its line before the provider was removed.
    EXPECT_EQ(collector.lines(), std::vector<std::string>{"p:1"});
}

} // namespace
