// A mutex, its scoped lock and a condition variable that clang's thread-safety
// analysis can check.
//
// Members a mutex protects are declared TARVO_GUARDED_BY(mMutex); functions
// that expect the caller to hold it are declared TARVO_REQUIRES(mMutex). With
// clang and -Wthread-safety (the sanitizer builds), touching a guarded member
// without the lock is a compile error; with other compilers the annotations
// vanish and the classes are plain wrappers of the standard ones.
//
//   class counter {
//   public:
//       void add() { mutex_lock lock(mMutex); ++mCount; }
//   private:
//       mutex mMutex;
//       int mCount TARVO_GUARDED_BY(mMutex) = 0;
//   };
//
// Waiting: write the loop out rather than passing a predicate,
//
//   mutex_lock lock(mMutex);
//   while (mQueue.empty())
//       mChanged.wait(lock);
//
// because the analysis checks a lambda as a separate function that holds no
// lock, and would reject a predicate that reads guarded members.
//
// Threads: the same rules as std::mutex; a mutex_lock belongs to the thread
// that made it.
#pragma once

#include "tarvo/support/thread_annotations.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Tarvo::Support {

class condition_variable;

class TARVO_CAPABILITY("mutex") mutex {
public:
    mutex() = default;
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;

    void lock() TARVO_ACQUIRE() { mMutex.lock(); }
    void unlock() TARVO_RELEASE() { mMutex.unlock(); }
    bool try_lock() TARVO_TRY_ACQUIRE(true) { return mMutex.try_lock(); }

private:
    friend class mutex_lock;
    std::mutex mMutex;
};

// Holds `m` from construction to destruction. unlock()/lock() let a caller
// step out of the lock for a call that must run without it (a call into
// another unit or the host) and come back.
class TARVO_SCOPED_CAPABILITY mutex_lock {
public:
    explicit mutex_lock(mutex& m) TARVO_ACQUIRE(m) : mLock(m.mMutex) {}
    ~mutex_lock() TARVO_RELEASE() = default;

    mutex_lock(const mutex_lock&) = delete;
    mutex_lock& operator=(const mutex_lock&) = delete;

    void unlock() TARVO_RELEASE() { mLock.unlock(); }
    void lock() TARVO_ACQUIRE() { mLock.lock(); }

private:
    friend class condition_variable;
    std::unique_lock<std::mutex> mLock;
};

// Waits release the lock while blocked and hold it again on return, as the
// analysis assumes they hold it throughout: callers re-check their condition
// in a loop.
class condition_variable {
public:
    condition_variable() = default;
    condition_variable(const condition_variable&) = delete;
    condition_variable& operator=(const condition_variable&) = delete;

    void wait(mutex_lock& lock) { mCond.wait(lock.mLock); }

    template <class Clock, class Duration>
    std::cv_status wait_until(mutex_lock& lock, const std::chrono::time_point<Clock, Duration>& deadline)
    {
        return mCond.wait_until(lock.mLock, deadline);
    }

    template <class Rep, class Period>
    std::cv_status wait_for(mutex_lock& lock, const std::chrono::duration<Rep, Period>& timeout)
    {
        return mCond.wait_for(lock.mLock, timeout);
    }

    void notify_one() noexcept { mCond.notify_one(); }
    void notify_all() noexcept { mCond.notify_all(); }

private:
    std::condition_variable mCond;
};

} // namespace Tarvo::Support
