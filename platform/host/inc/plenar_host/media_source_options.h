// What the host's live media sources deliver and how they misbehave when a
// test asks them to. A media server hands a copy to every source it creates;
// changing the server's options affects only sources created afterwards.
#pragma once

#include "plenar_host/frame_generator.h"
#include "plenar_host/frame_kind.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace plenar_host {

// What a source does after its last frame.
enum class end_of_stream {
    hang_up, // sends onMediaHangUp, as a camera whose stream ends
    idle,    // stays silent until shutdown
};

// How one of the source's notices is sent.
struct notice_fault {
    std::chrono::milliseconds delay{0}; // waited on the source's thread before the notice
    bool lost = false;                  // the notice is never sent
};

// Points at which a test holds a source's threads where a request meets the
// source's own thread. Each is called, when set, on the thread named.
struct source_seams {
    // The requesting thread (shutdown, hang-up, destroy), with the flag set,
    // just before it wakes the source's thread.
    std::function<void()> waking;
    // The requesting thread, once the request is out: from here on the
    // source may act on it, and may already be gone.
    std::function<void()> requested;
    // Whichever thread lets go of the last of the source (its thread, or
    // the one that destroys it).
    std::function<void()> ended;
};

struct media_source_options {
    std::uint16_t width = 640;
    std::uint16_t height = 480;
    frame_kind kind = frame_kind::i420;
    // Frames per second; 0 delivers as fast as the consumer takes them.
    double fps = 25.0;
    // Frames to deliver; 0 delivers until shutdown.
    std::uint64_t frames = 0;
    // Time stamp of the first frame in microseconds; 0 takes the system
    // clock when the source starts (units match frames against alarms taken
    // from the system clock).
    std::uint64_t start_ts = 0;
    // Microseconds between frame time stamps; 0 derives it from fps (40000
    // when fps is 0).
    std::uint64_t ts_step = 0;
    end_of_stream at_end = end_of_stream::hang_up;
    // Pixel content; null uses pattern_generator.
    std::shared_ptr<frame_generator> generator;

    // Faults. With a failure reason the source answers startup with
    // onMediaStartupFail(reason) instead of onMediaStartupDone.
    std::optional<int> startup_fail_reason;
    // Hang up after this many frames even when more were asked for.
    std::optional<std::uint64_t> hang_up_after;
    notice_fault startup_notice; // done or failure
    notice_fault hang_up_notice;
    notice_fault shutdown_notice;

    std::shared_ptr<const source_seams> seams; // tests only
};

} // namespace plenar_host
