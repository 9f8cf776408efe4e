// The unit's three queues: pop order, bounds, the image queue giving up its
// oldest frame, the room kept for media notices, waking a waiting worker, the
// stop and the wind-down after it.
#include "../../src/unit/task_queues.h"

#include "event_kit.h"

#include "tarvo/support/blob/blob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Tarvo::Support::AnprUnit::alarm_task;
using Tarvo::Support::AnprUnit::frame_task;
using Tarvo::Support::AnprUnit::media_notice;
using Tarvo::Support::AnprUnit::media_notice_task;
using Tarvo::Support::AnprUnit::setup_task;
using Tarvo::Support::AnprUnit::task_queues;
using Tarvo::Support::AnprUnit::unit_task;
using Tarvo::Support::Internal::BlobLiveCount;
using unit_testing::MakeFrame;

// Tasks that say who they are: a setup by its configuration's postprocess, a
// notice by its code, an alarm by its text, a frame by its time stamp.
setup_task SetupTask(int tag)
{
    setup_task t{nullptr, {}};
    t.conf.postprocess = static_cast<std::uint64_t>(tag);
    return t;
}

media_notice_task NoticeTask(int tag)
{
    return media_notice_task{static_cast<media_notice>(tag)};
}

alarm_task AlarmTask(int tag)
{
    return alarm_task{0, std::to_string(tag)};
}

frame_task FrameTask(int tag)
{
    return frame_task{MakeFrame(static_cast<std::uint64_t>(tag))};
}

int tagOf(const unit_task& t)
{
    if (const auto* s = std::get_if<setup_task>(&t))
        return static_cast<int>(s->conf.postprocess);
    if (const auto* n = std::get_if<media_notice_task>(&t))
        return static_cast<int>(n->notice);
    if (const auto* a = std::get_if<alarm_task>(&t))
        return std::stoi(a->text);
    return static_cast<int>(std::get<frame_task>(t).frame->getTs());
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
    EXPECT_FALSE(q.putImage(FrameTask(31)));
    EXPECT_TRUE(q.putAlarm(AlarmTask(21)));
    EXPECT_FALSE(q.putImage(FrameTask(32)));
    EXPECT_TRUE(q.putSetup(SetupTask(11)));
    EXPECT_TRUE(q.putAlarm(AlarmTask(22)));
    EXPECT_TRUE(q.putMediaNotice(NoticeTask(2)));

    std::vector<int> order;
    for (int i = 0; i < 6; ++i)
        order.push_back(popNow(q));
    EXPECT_EQ(order, (std::vector<int>{11, 2, 21, 22, 31, 32}));
}

TEST(TaskQueues, SetupsAndAlarmsAreRefusedWhenFull)
{
    started_queues q;
    for (int i = 0; i < task_queues::kActionBound; ++i)
        EXPECT_TRUE(q.putSetup(SetupTask(i)));
    EXPECT_FALSE(q.putSetup(SetupTask(99)));
    EXPECT_EQ(q.actionCount(), 4u);

    EXPECT_TRUE(q.putAlarm(AlarmTask(1)));
    EXPECT_TRUE(q.putAlarm(AlarmTask(2)));
    EXPECT_FALSE(q.putAlarm(AlarmTask(3)));
    EXPECT_EQ(q.alarmCount(), 2u);
    EXPECT_EQ(popNow(q), 0) << "the refused setup took no place";
}

// A full action queue must still take the source's notices: a lost shutdown
// notice leaves the teardown waiting forever.
TEST(TaskQueues, MediaNoticesFindRoomBeyondTheSetupBound)
{
    started_queues q;
    for (int i = 0; i < task_queues::kActionBound; ++i)
        ASSERT_TRUE(q.putSetup(SetupTask(i)));
    // start-up done, hang-up, shutdown: all a source can send.
    EXPECT_TRUE(q.putMediaNotice(NoticeTask(2)));
    EXPECT_TRUE(q.putMediaNotice(NoticeTask(3)));
    EXPECT_TRUE(q.putMediaNotice(NoticeTask(0)));
    EXPECT_FALSE(q.putSetup(SetupTask(5))) << "setups stay bounded";
    EXPECT_EQ(q.actionCount(), 7u);

    // The extra room is bounded too.
    EXPECT_TRUE(q.putMediaNotice(NoticeTask(1)));
    EXPECT_FALSE(q.putMediaNotice(NoticeTask(1)));
}

TEST(TaskQueues, AThirdFramePushesOutTheOldestAndItsFrameGoesWithIt)
{
    const long blobs = BlobLiveCount();
    {
        started_queues q;
        EXPECT_FALSE(q.putImage(FrameTask(1)));
        EXPECT_FALSE(q.putImage(FrameTask(2)));
        std::optional<unit_task> oldest = q.putImage(FrameTask(3));
        ASSERT_TRUE(oldest);
        EXPECT_EQ(tagOf(*oldest), 1);
        EXPECT_EQ(BlobLiveCount(), blobs + 3) << "the caller ends what was pushed out";
        oldest.reset();
        EXPECT_EQ(BlobLiveCount(), blobs + 2);
        EXPECT_EQ(popNow(q), 2);
        EXPECT_EQ(popNow(q), 3);
        q.putImage(FrameTask(4));
    }
    EXPECT_EQ(BlobLiveCount(), blobs) << "the queues' end releases the frames left";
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

TEST(TaskQueues, ClearReleasesEveryWaitingTask)
{
    const long blobs = BlobLiveCount();
    started_queues q;
    q.putSetup(SetupTask(1));
    q.putAlarm(AlarmTask(2));
    q.putImage(FrameTask(3));
    q.clear();
    EXPECT_EQ(BlobLiveCount(), blobs);
    EXPECT_EQ(q.actionCount() + q.alarmCount() + q.imageCount(), 0u);
}

TEST(TaskQueues, APushWakesAWaitingWorker)
{
    started_queues q;
    task_queues::popped got{task_queues::outcome::woken, std::nullopt};
    std::thread worker([&] { got = q.pop(std::nullopt); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    q.putAlarm(AlarmTask(7));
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

    q.putSetup(SetupTask(1));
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
    q.putMediaNotice(NoticeTask(0));
    worker.join();
    EXPECT_EQ(got.what, task_queues::outcome::task);
    EXPECT_EQ(tagOf(got), 0);
}

} // namespace
