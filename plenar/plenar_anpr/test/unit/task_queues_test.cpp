// The unit's three queues: pop order, bounds, the image queue giving up its
// oldest frame, the room kept for media notices, and waking a waiting worker.
#include "../../src/unit/task_queues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Tarvo::Support::AnprUnit::anpr_unit;
using Tarvo::Support::AnprUnit::task;
using Tarvo::Support::AnprUnit::task_queues;

// A task that says who it is and counts its own destruction.
class tagged final : public task {
public:
    tagged(int tag, int* destroyed = nullptr) : tag(tag), mDestroyed(destroyed) {}
    ~tagged() override
    {
        if (mDestroyed != nullptr)
            ++*mDestroyed;
    }
    void execute(anpr_unit&) override {}

    const int tag;

private:
    int* mDestroyed;
};

std::unique_ptr<task> make(int tag, int* destroyed = nullptr)
{
    return std::make_unique<tagged>(tag, destroyed);
}

int tagOf(const std::unique_ptr<task>& t)
{
    return t ? static_cast<const tagged&>(*t).tag : -1;
}

int tagOf(const task_queues::popped& p)
{
    return p.task ? tagOf(*p.task) : -1;
}

// Pops without waiting for anything that is not there yet.
int popNow(task_queues& q)
{
    return tagOf(q.pop(std::chrono::steady_clock::now()));
}

// Queues whose worker runs.
struct started_queues : task_queues {
    started_queues() { start(); }
};

TEST(TaskQueues, ActionsBeforeAlarmsBeforeFramesEachInArrivalOrder)
{
    started_queues q;
    EXPECT_TRUE(q.putImage(make(31)) == nullptr);
    EXPECT_TRUE(q.putAlarm(make(21)));
    EXPECT_TRUE(q.putImage(make(32)) == nullptr);
    EXPECT_TRUE(q.putSetup(make(11)));
    EXPECT_TRUE(q.putAlarm(make(22)));
    EXPECT_TRUE(q.putMediaNotice(make(12)));

    std::vector<int> order;
    for (int i = 0; i < 6; ++i)
        order.push_back(popNow(q));
    EXPECT_EQ(order, (std::vector<int>{11, 12, 21, 22, 31, 32}));
}

TEST(TaskQueues, SetupsAndAlarmsAreRefusedWhenFullAndTheRefusedTaskIsDestroyed)
{
    int destroyed = 0; // outlives the queues, whose end destroys what they hold
    started_queues q;
    for (int i = 0; i < task_queues::kActionBound; ++i)
        EXPECT_TRUE(q.putSetup(make(i, &destroyed)));
    EXPECT_FALSE(q.putSetup(make(99, &destroyed)));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(q.actionCount(), 4u);

    EXPECT_TRUE(q.putAlarm(make(1, &destroyed)));
    EXPECT_TRUE(q.putAlarm(make(2, &destroyed)));
    EXPECT_FALSE(q.putAlarm(make(3, &destroyed)));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(q.alarmCount(), 2u);
}

// A full action queue must still take the source's notices: a lost shutdown
// notice leaves the teardown waiting forever.
TEST(TaskQueues, MediaNoticesFindRoomBeyondTheSetupBound)
{
    started_queues q;
    for (int i = 0; i < task_queues::kActionBound; ++i)
        ASSERT_TRUE(q.putSetup(make(i)));
    // start-up done, hang-up, shutdown: all a source can send.
    EXPECT_TRUE(q.putMediaNotice(make(100)));
    EXPECT_TRUE(q.putMediaNotice(make(101)));
    EXPECT_TRUE(q.putMediaNotice(make(102)));
    EXPECT_FALSE(q.putSetup(make(5))) << "setups stay bounded";
    EXPECT_EQ(q.actionCount(), 7u);

    // The extra room is bounded too.
    EXPECT_TRUE(q.putMediaNotice(make(103)));
    EXPECT_FALSE(q.putMediaNotice(make(104)));
}

TEST(TaskQueues, AThirdFramePushesOutTheOldest)
{
    int destroyed = 0; // outlives the queues, whose end destroys what they hold
    started_queues q;
    EXPECT_TRUE(q.putImage(make(1, &destroyed)) == nullptr);
    EXPECT_TRUE(q.putImage(make(2, &destroyed)) == nullptr);
    std::unique_ptr<task> head = q.putImage(make(3, &destroyed));
    EXPECT_EQ(tagOf(head), 1);
    EXPECT_EQ(destroyed, 0) << "the caller destroys what was pushed out";
    head.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(popNow(q), 2);
    EXPECT_EQ(popNow(q), 3);
}

TEST(TaskQueues, AnEmptyPopWaitsUntilItsDeadline)
{
    started_queues q;
    const auto start = std::chrono::steady_clock::now();
    const task_queues::popped p = q.pop(start + std::chrono::milliseconds(30));
    EXPECT_FALSE(p.task);
    EXPECT_EQ(p.what, task_queues::outcome::timed_out);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(TaskQueues, ClearDestroysEveryWaitingTask)
{
    int destroyed = 0;
    {
        started_queues q;
        q.putSetup(make(1, &destroyed));
        q.putAlarm(make(2, &destroyed));
        q.putImage(make(3, &destroyed));
        q.clear();
        EXPECT_EQ(destroyed, 3);
        q.putImage(make(4, &destroyed));
    }
    EXPECT_EQ(destroyed, 4) << "the queues' end destroys what is left";
}

TEST(TaskQueues, APushWakesAWaitingWorker)
{
    started_queues q;
    task_queues::popped got{task_queues::outcome::woken, std::nullopt};
    std::thread worker([&] { got = q.pop(std::nullopt); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    q.putAlarm(make(7));
    worker.join();
    EXPECT_EQ(tagOf(got), 7);
    EXPECT_EQ(got.what, task_queues::outcome::task);
}

TEST(TaskQueues, AStopWakesAWaitingWorkerAndLeavesTheTasksQueued)
{
    started_queues q;
    task_queues::popped got{task_queues::outcome::task, std::nullopt};
    std::thread worker([&] { got = q.pop(std::nullopt); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    q.stop();
    worker.join();
    EXPECT_EQ(got.what, task_queues::outcome::stopped);

    q.putSetup(make(1));
    EXPECT_EQ(q.pop(std::nullopt).what, task_queues::outcome::stopped);
    EXPECT_EQ(q.actionCount(), 1u);
}

// After the stop the worker still waits for the source's last notice.
TEST(TaskQueues, WindingDownAStoppedWorkerStillTakesAndWaitsForNotices)
{
    task_queues q;
    task_queues::popped got{task_queues::outcome::woken, std::nullopt};
    std::thread worker([&] { got = q.popWindingDown(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    q.putMediaNotice(make(12));
    worker.join();
    EXPECT_EQ(tagOf(got), 12);
}

} // namespace
