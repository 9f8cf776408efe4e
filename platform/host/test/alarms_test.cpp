/*
 * Tests alarm_producer delivery to several consumers, refusal, stop, and removal while a delivery
 * is running, along with alarm_log counts by text. alarm_sink is the consumer used: it records
 * each text and the thread that delivered it, and it can be held inside onAlarm.
 */
#include "plenar_host/alarm_log.h"
#include "plenar_host/alarm_producer.h"

#include "tarvo/support/query_faces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plenar_host::alarm_log;
using plenar_host::alarm_producer;

// While hold is set, onAlarm blocks with inside true, which lets a test catch a delivery in
// progress. Both queries return nullptr.
class alarm_sink final : public Tarvo::alarm_consumer_like {
public:
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }
    void onAlarm(const char* text) override
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            texts.emplace_back(text);
            threads.push_back(std::this_thread::get_id());
            inside = true;
            changed.notify_all();
            // The wait releases mutex, so the test can clear hold and then see inside go false.
            changed.wait(lock, [&] { return !hold; });
            inside = false;
        }
        changed.notify_all();
    }
    bool waitTexts(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return texts.size() >= n; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
    bool hold = false;
    bool inside = false;
};

TEST(AlarmProducer, DeliversToEveryConsumerOnItsOwnThreadInDueOrder)
{
    alarm_producer producer;
    alarm_sink a, b;
    EXPECT_FALSE(producer.setupAlarmConsumer(nullptr));
    EXPECT_TRUE(producer.setupAlarmConsumer(&a));
    EXPECT_TRUE(producer.setupAlarmConsumer(&b));
    // Registering a again still returns true, but the count below stays at 2.
    EXPECT_TRUE(producer.setupAlarmConsumer(&a)); // once only
    EXPECT_EQ(producer.consumerCount(), 2u);

    producer.raiseAfter("late", 40ms);
    producer.raise("first");
    producer.raise("second");
    // 6 deliveries: three alarms for each of two consumers. "late" was raised first but is
    // delivered last, after its 40 ms.
    ASSERT_TRUE(producer.waitDelivered(6, 10s));
    EXPECT_EQ(a.texts, (std::vector<std::string>{"first", "second", "late"}));
    EXPECT_EQ(b.texts, a.texts);
    EXPECT_NE(a.threads[0], std::this_thread::get_id());
    // Both consumers are served by one thread, and it is not the test thread.
    EXPECT_EQ(a.threads[0], b.threads[0]);
    EXPECT_EQ(producer.pending(), 0u);
    EXPECT_EQ(producer.queryLike("like"), producer.queryLike("alarm_producer_like"));
}

TEST(AlarmProducer, RefusesWhenToldAndDropsPendingAlarmsOnStop)
{
    alarm_producer producer;
    alarm_sink sink;
    producer.refuseConsumers(true);
    EXPECT_FALSE(producer.setupAlarmConsumer(&sink));
    producer.refuseConsumers(false);
    EXPECT_TRUE(producer.setupAlarmConsumer(&sink));

    producer.raiseAfter("never", 10s);
    EXPECT_EQ(producer.pending(), 1u);
    // stop drops the pending "never". The raise after stop then delivers nothing, so sink.texts
    // stays empty.
    producer.stop();
    producer.raise("after-stop");
    producer.stop(); // idempotent
    EXPECT_EQ(producer.pending(), 0u);
    EXPECT_TRUE(sink.texts.empty());
}

// removeAlarmConsumer must not return while the consumer is still inside
// onAlarm: the host destroys the consumer right after.
TEST(AlarmProducer, RemoveWaitsForADeliveryInProgress)
{
    alarm_producer producer;
    alarm_sink sink;
    sink.hold = true;
    ASSERT_TRUE(producer.setupAlarmConsumer(&sink));
    producer.raise("A");
    {
        std::unique_lock<std::mutex> lock(sink.mutex);
        ASSERT_TRUE(sink.changed.wait_for(lock, 10s, [&] { return sink.inside; }));
    }
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        producer.removeAlarmConsumer(&sink);
        removed.store(true);
    });
    // Gives the remover time to run; it must still be blocked while the sink holds inside onAlarm.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(removed.load());
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        sink.hold = false;
    }
    sink.changed.notify_all();
    remover.join();
    EXPECT_TRUE(removed.load());
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        EXPECT_FALSE(sink.inside);
    }
    producer.raise("B");
    EXPECT_TRUE(producer.waitDelivered(1, 1s));
    std::this_thread::sleep_for(10ms);
    // After removal, "B" reaches no consumer, so only "A" was ever seen.
    EXPECT_EQ(sink.texts, std::vector<std::string>{"A"});
    EXPECT_EQ(producer.consumerCount(), 0u);
}

TEST(AlarmLog, RecordsOpenAndCloseByText)
{
    alarm_log log;
    log.openAlarm("A");
    log.openAlarm("B");
    log.closeAlarm("A");
    // A null text is recorded under the empty text, as the "" row expects.
    log.openAlarm(nullptr);

    struct row {
        const char* text;
        std::size_t opened, closed;
        bool open;
    };
    // Columns are text, opens, closes and whether it is still open. "C" was never seen.
    const row rows[] = {{"A", 1, 1, false}, {"B", 1, 0, true}, {"", 1, 0, true}, {"C", 0, 0, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(log.openCount(r.text), r.opened);
        EXPECT_EQ(log.closeCount(r.text), r.closed);
        EXPECT_EQ(log.isOpen(r.text), r.open);
    }
    // Four events: open A, open B, close A, open null.
    EXPECT_EQ(log.events().size(), 4u);
    EXPECT_TRUE(log.waitClosed("A", 0ms));
    EXPECT_FALSE(log.waitClosed("B", 10ms));

    // Closing B from another thread must wake the waitClosed below it.
    std::thread worker([&] { log.closeAlarm("B"); });
    EXPECT_TRUE(log.waitClosed("B", 10s));
    worker.join();
    EXPECT_EQ(log.queryLike("like"), log.queryLike("alarm_log_like"));
}

} // namespace
