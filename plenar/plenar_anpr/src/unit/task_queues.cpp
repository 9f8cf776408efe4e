/*
 * Keeps the action, alarm and image queues as three deques under one mutex with one condition
 * variable. Each put appends under the lock, applies its queue's bound and then wakes the worker.
 * pop() hands out the head of the first non-empty queue, waiting once when all are empty. Tasks
 * that leave a queue without being popped are destroyed outside the lock.
 */
#include "task_queues.h"

#include <utility>

namespace Tarvo::Support::AnprUnit {

task_queues::~task_queues()
{
    clear();
}

bool task_queues::put(queue& q, std::size_t bound, std::unique_ptr<task>& t)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (q.size() >= bound)
            return false; // `t` is destroyed by the caller's frame, after the unlock
        q.push_back(std::move(t));
    }
    // Notified after the lock is released, so the woken worker does not block straight away on the
    // mutex.
    mCond.notify_one();
    return true;
}

bool task_queues::putSetup(std::unique_ptr<task> t)
{
    return put(mAction, kActionBound, t);
}

bool task_queues::putMediaNotice(std::unique_ptr<task> t)
{
    // Notices share the action queue but are bounded at 4 + 4 = 8, so they still fit when setups
    // have filled their 4.
    return put(mAction, std::size_t{kActionBound} + kMediaNoticeRoom, t);
}

bool task_queues::putAlarm(std::unique_ptr<task> t)
{
    return put(mAlarm, kAlarmBound, t);
}

std::unique_ptr<task> task_queues::putImage(std::unique_ptr<task> t)
{
    std::unique_ptr<task> head;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Example: the queue holds [A, B] and C arrives; A is taken out and returned, leaving [B,
        // C].
        if (mImage.size() >= kImageBound && !mImage.empty()) {
            head = std::move(mImage.front());
            mImage.pop_front();
        }
        if (mImage.size() < kImageBound)
            mImage.push_back(std::move(t));
    }
    mCond.notify_one();
    return head;
}

std::unique_ptr<task> task_queues::takeHead()
{
    // The order of this list is the priority: actions first, then alarms, then frames.
    for (queue* q : {&mAction, &mAlarm, &mImage}) {
        if (!q->empty()) {
            std::unique_ptr<task> head = std::move(q->front());
            q->pop_front();
            return head;
        }
    }
    return nullptr;
}

std::unique_ptr<task> task_queues::pop(const std::optional<clock::time_point>& deadline, bool& timedOut)
{
    timedOut = false;
    std::unique_lock<std::mutex> lock(mMutex);
    if (std::unique_ptr<task> head = takeHead())
        return head;
    // One wait, no predicate: the caller decides what an empty wake-up means.
    if (deadline)
        timedOut = mCond.wait_until(lock, *deadline) == std::cv_status::timeout;
    else
        mCond.wait(lock);
    return takeHead();
}

std::size_t task_queues::actionCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAction.size();
}

std::size_t task_queues::alarmCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAlarm.size();
}

std::size_t task_queues::imageCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mImage.size();
}

void task_queues::clear()
{
    // Swapped into locals so that the tasks are destroyed when this scope ends, after the lock is
    // released.
    queue action, alarm, image;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        action.swap(mAction);
        alarm.swap(mAlarm);
        image.swap(mImage);
    }
}

} // namespace Tarvo::Support::AnprUnit
