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

// Pops without waiting for anything that is not there yet.
int popNow(task_queues& q)
{
    bool timedOut = false;
    return tagOf(q.pop(std::chrono::steady_clock::now(), timedOut));
}

TEST(TaskQueues, ActionsBeforeAlarmsBeforeFramesEachInArrivalOrder)
{
    task_queues q;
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
    task_queues q;
    int destroyed = 0;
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
    task_queues q;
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
    task_queues q;
    int destroyed = 0;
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
    task_queues q;
    bool timedOut = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(q.pop(start + std::chrono::milliseconds(30), timedOut), nullptr);
    EXPECT_TRUE(timedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(TaskQueues, ClearDestroysEveryWaitingTask)
{
    int destroyed = 0;
    {
        task_queues q;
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
    task_queues q;
    int got = -1;
    bool timedOut = true;
    std::thread worker([&] { got = tagOf(q.pop(std::nullopt, timedOut)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    q.putAlarm(make(7));
    worker.join();
    EXPECT_EQ(got, 7);
    EXPECT_FALSE(timedOut);
}

TEST(TaskQueues, AChangeUnderTheLockWakesAWaitingWorkerWithNothingToTake)
{
    task_queues q;
    bool stop = false;
    bool sawStop = false;
    bool timedOut = true;
    std::thread worker([&] {
        const std::unique_ptr<task> t = q.pop(std::nullopt, timedOut);
        sawStop = t == nullptr;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    q.changeAndWake([&] { stop = true; });
    worker.join();
    EXPECT_TRUE(stop);
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(timedOut);
}

} // namespace
