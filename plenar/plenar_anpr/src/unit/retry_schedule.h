// retry_schedule: when an ANPR unit asks its media server for a new source
// after the last attempt gave none (the server answered no source, or the
// source failed to start).
//
// Each failure in a row doubles the wait, from kFirstDelay up to kMaxDelay,
// so a missing camera costs a few attempts a minute instead of a busy loop,
// and a camera that comes back is picked up within kMaxDelay. A source that
// starts resets the schedule; a source that ends after it ran (shutdown,
// hang-up) is replaced at once.
//
// A plain value used by the worker thread only.
#pragma once

#include <chrono>
#include <optional>

namespace Tarvo::Support::AnprUnit {

class retry_schedule {
public:
    using clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kFirstDelay{100};
    static constexpr std::chrono::milliseconds kMaxDelay{3000};

    // True when a new source may be asked for at `now`.
    bool due(clock::time_point now) const noexcept { return !mNextAttempt || *mNextAttempt <= now; }

    // The time of the next attempt, or nothing when it is due without waiting.
    const std::optional<clock::time_point>& nextAttempt() const noexcept { return mNextAttempt; }

    // The last attempt failed at `now`: the next one waits. Returns the wait.
    std::chrono::milliseconds failed(clock::time_point now) noexcept;

    // A source started: the next failure waits kFirstDelay again.
    void succeeded() noexcept;

    // The next attempt may be made at once, without forgetting earlier
    // failures (a source that ran and ended).
    void immediate() noexcept { mNextAttempt.reset(); }

private:
    std::chrono::milliseconds mDelay{0}; // wait after the latest failure; 0 before any
    std::optional<clock::time_point> mNextAttempt;
};

} // namespace Tarvo::Support::AnprUnit
