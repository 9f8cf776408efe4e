/*
 * Exercises worker_queues, a set of indexed task queues with one consumer. pop always serves the
 * lowest index first and, within an index, the oldest task first. Bounded pushes return the
 * refused or evicted task, and they return nothing when the task is accepted. start and stop
 * decide whether pop serves or reports stopped, and tasks survive a stop. popWindingDown keeps
 * serving after a stop. A pop hook lets tests pause the worker at the start of each pop, so that a
 * stop can land at exactly that point.
 */
#include "tarvo/support/plenar/worker_queues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using Tarvo::Support::worker_queues;
using queues = worker_queues<std::unique_ptr<int>, 2>;
using outcome = queues::outcome;

std::unique_ptr<int> item(int v)
{
    return std::make_unique<int>(v);
}

// The deadline is now, so the pop never blocks. If no task comes, the test fails and -1 is
// returned.
int popValue(queues& q)
{
    auto p = q.pop(queues::clock::now());
    EXPECT_EQ(p.what, outcome::task);
    return p.task ? **p.task : -1;
}

TEST(WorkerQueues, LowerIndexFirstThenOldestFirst)
{
    queues q;
    q.start();
    // Two tasks are pushed to index 1 before one to index 0, yet index 0 is served first. Once all
    // three are popped, the empty queues time out at the deadline.
    q.push(1, item(10), 8);
    q.push(1, item(11), 8);
    q.push(0, item(1), 8);
    EXPECT_EQ(popValue(q), 1);
    EXPECT_EQ(popValue(q), 10);
    EXPECT_EQ(popValue(q), 11);
    EXPECT_EQ(q.pop(queues::clock::now()).what, outcome::timed_out);
}

TEST(WorkerQueues, FullQueueRefusesOrDropsItsOldest)
{
    queues q;
    q.start();
    // An accepted push returns an empty result. At the bound of 2, the third push hands task 3
    // back unqueued.
    EXPECT_FALSE(q.push(0, item(1), 2));
    EXPECT_FALSE(q.push(0, item(2), 2));
    auto refused = q.push(0, item(3), 2);
    ASSERT_TRUE(refused);
    EXPECT_EQ(**refused, 3);

    EXPECT_FALSE(q.pushDropOldest(1, item(10), 2));
    EXPECT_FALSE(q.pushDropOldest(1, item(11), 2));
    // pushDropOldest always accepts the new task and returns the evicted oldest one, 10. Both
    // queues stay at the bound of 2.
    auto dropped = q.pushDropOldest(1, item(12), 2);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(**dropped, 10);
    EXPECT_EQ(q.size(0), 2u);
    EXPECT_EQ(q.size(1), 2u);
    EXPECT_EQ(popValue(q), 1);
    EXPECT_EQ(popValue(q), 2);
    EXPECT_EQ(popValue(q), 11);
    EXPECT_EQ(popValue(q), 12);
}

TEST(WorkerQueues, StoppedQueuesKeepTheirTasksForTheNextStart)
{
    queues q;
    q.push(1, item(10), 8);
    q.push(0, item(1), 8);
    // A pop before start returns stopped without waiting, even though tasks are queued.
    EXPECT_EQ(q.pop().what, outcome::stopped); // never started: no wait
    q.start();
    q.stop();
    // After stop, pop again reports stopped, and both tasks are still in place for the next start.
    EXPECT_EQ(q.pop().what, outcome::stopped);
    EXPECT_EQ(q.size(0), 1u);
    EXPECT_EQ(q.size(1), 1u);
    q.start();
    EXPECT_EQ(popValue(q), 1);
}

TEST(WorkerQueues, PushFrontKeepsTheTurnBeyondTheBound)
{
    queues q;
    q.start();
    q.push(0, item(2), 1);
    // pushFront ignores the bound of 1, so the queue holds 2 and the front task is served first.
    q.pushFront(0, item(1));
    EXPECT_EQ(q.size(0), 2u);
    EXPECT_EQ(popValue(q), 1);
    EXPECT_EQ(popValue(q), 2);
}

TEST(WorkerQueues, ClearDestroysWaitingTasks)
{
    auto shared = std::make_shared<int>(7);
    worker_queues<std::shared_ptr<int>, 1> q;
    // The queue holds its own copy of the shared pointer, so the use count rises from 1 to 2, and
    // clear brings it back to 1.
    q.push(0, shared, 4);
    EXPECT_EQ(shared.use_count(), 2);
    q.clear();
    EXPECT_EQ(shared.use_count(), 1);
}

// A stop that lands while the worker is between deciding to look for work
// and waiting must still end the worker's pop, however long it waits.
TEST(WorkerQueues, StopWhileWorkerIsOnItsWayToTheWaitIsNotLost)
{
    queues q;
    q.start();
    std::promise<void> atEntry;
    std::promise<void> goOn;
    auto goOnFuture = goOn.get_future();
    q.setPopHook([&] {
        atEntry.set_value();
        goOnFuture.wait();
    });
    // This pop has no deadline, so if the stop were lost the pop would block forever.
    auto popped = std::async(std::launch::async, [&] { return q.pop(); }); // no deadline
    atEntry.get_future().wait();
    // The stop lands while the hook has the worker paused after deciding to look for work but
    // before it waits.
    q.stop();
    goOn.set_value();
    // The bound only keeps a broken build from hanging the suite.
    ASSERT_EQ(popped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(popped.get().what, outcome::stopped);
}

TEST(WorkerQueues, StopWakesAWaitingWorker)
{
    queues q;
    q.start();
    std::promise<void> atEntry;
    // The hook only signals entry, so the stop may come before or during the wait. Either way the
    // pop must return stopped.
    q.setPopHook([&] { atEntry.set_value(); });
    auto popped = std::async(std::launch::async, [&] { return q.pop(); });
    atEntry.get_future().wait();
    q.stop();
    ASSERT_EQ(popped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(popped.get().what, outcome::stopped);
}

// After its stop a worker may still have to wait for a peer's last word:
// winding down, it is handed tasks and waits for them as if running.
TEST(WorkerQueues, WindingDownServesAndWaitsWhateverTheStop)
{
    queues q;
    q.push(1, item(7), 2);
    // The queues were never started, so pop reports stopped, while popWindingDown still hands over
    // task 7 and times out once the queue is empty.
    EXPECT_EQ(q.pop(queues::clock::now()).what, outcome::stopped);
    auto first = q.popWindingDown(queues::clock::now());
    ASSERT_EQ(first.what, outcome::task);
    EXPECT_EQ(**first.task, 7);
    EXPECT_EQ(q.popWindingDown(queues::clock::now()).what, outcome::timed_out);

    std::promise<void> atEntry;
    q.setPopHook([&] { atEntry.set_value(); });
    auto popped = std::async(std::launch::async, [&] { return q.popWindingDown(); });
    atEntry.get_future().wait();
    q.stop(); // wakes, but does not end the wind-down
    q.push(0, item(8), 2);
    ASSERT_EQ(popped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto got = popped.get();
    // The hook is cleared before any second pop, because setting the same promise twice would
    // throw.
    q.setPopHook({});
    if (got.what == outcome::woken) // the stop's wake-up came first
        got = q.popWindingDown(queues::clock::now());
    ASSERT_EQ(got.what, outcome::task);
    EXPECT_EQ(**got.task, 8);
}

TEST(WorkerQueues, ProducersRacingOneWorkerLoseNothing)
{
    worker_queues<int, 2> q;
    q.start();
    constexpr int kPerProducer = 2000;
    std::thread a([&] {
        for (int i = 0; i < kPerProducer; ++i)
            while (q.push(0, i, 4)) std::this_thread::yield();
    });
    std::thread b([&] {
        for (int i = 0; i < kPerProducer; ++i)
            while (q.push(1, i, 4)) std::this_thread::yield();
    });
    int taken = 0;
    // The worker pops without a deadline until all 4000 tasks are taken. Non-task outcomes are
    // skipped.
    while (taken < 2 * kPerProducer) {
        auto p = q.pop();
        if (p.what == decltype(q)::outcome::task)
            ++taken;
    }
    a.join();
    b.join();
    // Every pushed task was taken, so both queues end empty.
    EXPECT_EQ(q.size(0) + q.size(1), 0u);
}

} // namespace
