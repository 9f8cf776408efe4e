// A snapshot of what a media server's sources did, summed over all of them.
#pragma once

#include <cstdint>

namespace plenar_host {

struct media_counters {
    std::uint64_t created = 0;        // sources handed out
    std::uint64_t destroyed = 0;      // sources their owners destroyed
    std::uint64_t started = 0;        // onMediaStartupDone sent
    std::uint64_t startup_failed = 0; // onMediaStartupFail sent
    std::uint64_t hung_up = 0;        // onMediaHangUp sent
    std::uint64_t shut_down = 0;      // onMediaShutdown sent
    std::uint64_t ended = 0;          // sources that delivered their whole frame count
    std::uint64_t offered = 0;        // frames a source tried to deliver
    std::uint64_t delivered = 0;      // frames onMediaBlob returned from
    std::uint64_t refused = 0;        // frames the factory, a builder or the list refused, or with no consumer set
    std::uint64_t unbuilt = 0;        // of those refused, frames the unit's factory or a builder refused
};

} // namespace plenar_host
