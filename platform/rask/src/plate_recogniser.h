// The principal plate recogniser object that KovprincOpen_v2 hands out
// (rask/kov.h): its settings, its detection backend, its tracks, and the
// table of its operations.
//
// The recogniser is used by one thread at a time (rask/kov.h), so its
// settings and tracks need no lock; only the count of open tracks is read
// from other threads (RaskControlPlateOpenTracks). Its operations live in
// files of their own (the parameter operations in kov_parameters.*,
// processing in kov_processing.*); this file only gathers them into the
// class that ObelLookupoporstub searches. Tracks still open when the
// recogniser goes are discarded: each gets the fini callback and gives its
// user data back.
#pragma once

#include "kov_settings.h"
#include "obel_object.h"
#include "plate_detector.h"
#include "plate_tracker.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace rask_internal {

class plate_recogniser final : public obel_object_s {
public:
    static const obel_class kClass;

    // `serial` numbers the recogniser in the parameter journal; `opened`
    // holds what the open record set.
    plate_recogniser(uint64_t serial, const kov_settings& opened);
    ~plate_recogniser() override;

    uint64_t serial() const noexcept { return mSerial; }

    // Written by the set-parameter operations.
    kov_settings& pending() noexcept { return mPending; }

    // What processing runs on; valid once isApplied().
    const kov_settings& applied() const noexcept { return mApplied; }
    bool isApplied() const noexcept { return mIsApplied; }

    // Makes the pending settings the applied ones (the caller checked them).
    void apply();

    plate_detector& detector() noexcept { return *mDetector; }
    plate_tracker& tracker() noexcept { return mTracker; }

    // Time-stamp of the latest image processed; false before the first.
    bool lastTs(uint64_t& ts) const noexcept
    {
        ts = mLastTs;
        return mHasProcessed;
    }
    void setLastTs(uint64_t ts) noexcept
    {
        mLastTs = ts;
        mHasProcessed = true;
    }

    // Publishes the tracker's count of open tracks for other threads.
    void publishOpenTracks() noexcept
    {
        mOpenTracks.store(static_cast<int64_t>(mTracker.openTracks()), std::memory_order_relaxed);
    }
    int64_t openTracks() const noexcept { return mOpenTracks.load(std::memory_order_relaxed); }

private:
    const uint64_t mSerial;
    kov_settings mPending;
    kov_settings mApplied;
    bool mIsApplied = false;
    std::unique_ptr<plate_detector> mDetector;
    plate_tracker mTracker;
    uint64_t mLastTs = 0;
    bool mHasProcessed = false;
    std::atomic<int64_t> mOpenTracks{0};
};

} // namespace rask_internal
