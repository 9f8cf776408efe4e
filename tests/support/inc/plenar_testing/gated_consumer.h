// A track consumer that holds every call while closed, so a test can keep a
// producer's worker inside onTrack at the point it means to race. The worker
// waits there until open(); waitEntered tells the test that it has arrived.
//
// Header only; a test that includes it links tarvo_core.
#pragma once

#include "tarvo/track_consumer_like.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace plenar_testing {

class gated_consumer final : public Tarvo::track_consumer_like {
public:
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }
    void onTrack(Tarvo::blob_like*) override
    {
        std::unique_lock lock(mMutex);
        ++mEntered;
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mOpen; });
    }
    void open()
    {
        std::lock_guard lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    // True once a call has come in, false when none came within `timeout`.
    bool waitEntered(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, timeout, [&] { return mEntered > 0; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
    std::size_t mEntered = 0;
};

} // namespace plenar_testing
