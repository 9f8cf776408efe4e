// media_source_control: an ANPR unit's live media source through its life -
// asked for, started, running, hung up, shut down - and when a new one is
// asked for after none could be had.
//
//   worker pass, no source, attempt due    -> kMediaStarting  (created, consumer set, started)
//   notice startup_done                    -> kMediaRunning
//   notice shutdown / startup_fail         -> kMediaNone      (source destroyed and forgotten)
//   notice hang_up                         -> kMediaHungUp    (its shutdown requested)
//
// Notices are applied whatever the state is. A source that ran and ended is
// replaced on the next pass; when the server gives no usable source, or one
// fails to start, the next attempt waits on retry_schedule.
//
// At the unit's stop, windDown() asks a running source to shut down and keeps
// the worker serving until the source's last notice has released it.
//
// Ownership: owns the current source (destroyed by its shutdown or start-up
// failure notice); borrows the server, the factory, the consumer and the
// handler it is given. Threads: the unit's worker only; the source and the
// state are atomics so that a look from another thread reads whole values.
#pragma once

#include "media_state.h"
#include "retry_schedule.h"
#include "unit_task.h"

#include "tarvo/host/media_consumer_like.h"
#include "tarvo/host/media_server_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/host/media_source_like.h"
#include "tarvo/video_frame_factory_like.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace Tarvo::Support::AnprUnit {

class media_source_control {
public:
    using clock = retry_schedule::clock;

    // Who a source is asked for and who hears from it; all borrowed.
    struct peers {
        Tarvo::video_frame_factory_like* factory;
        Tarvo::media_consumer_like* consumer;
        Tarvo::media_source_handler_like* handler;
    };

    enum class open_outcome {
        none_due, // a source exists, or the next attempt is not due yet
        opened,   // a source was created and asked to start
        failed,   // the server gave no usable source; the next attempt waits
    };

    explicit media_source_control(peers aPeers) noexcept : mPeers(aPeers) {}
    media_source_control(const media_source_control&) = delete;
    media_source_control& operator=(const media_source_control&) = delete;

    // A worker pass while the unit runs: asks `server` (may be null) for a
    // new source when there is none and an attempt is due.
    open_outcome openIfDue(Tarvo::media_server_like* server);

    // How long the worker may wait for work: until the next attempt when
    // there is no source, else without limit.
    std::optional<clock::time_point> waitLimit() const;

    // Applies what the source reported.
    void apply(media_notice notice);

    // The unit's stop: asks a running source to shut down (once). True while
    // a notice of the source is still to come and the worker must serve on.
    bool windDown();

    bool hasSource() const noexcept { return mSource.load() != nullptr; }
    std::int32_t state() const noexcept { return mState.load(); }

private:
    void retryLater(const char* function);

    const peers mPeers;
    std::atomic<Tarvo::media_source_like*> mSource{nullptr};
    std::atomic<std::int32_t> mState{kMediaNone};
    retry_schedule mRetry;
    bool mShutdownAsked = false; // while winding down
};

} // namespace Tarvo::Support::AnprUnit
