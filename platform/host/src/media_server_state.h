// What a media server shares with the sources it handed out: the options for
// new sources, the refusal budget, the counters and weak links to the
// sources. Held by shared pointer by the server and by every source (and its
// thread), so whichever ends last frees it.
#pragma once

#include "plenar_host/media_counters.h"
#include "plenar_host/media_source_options.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plenar_host {

class source_core;

class media_server_state {
public:
    explicit media_server_state(media_source_options initial) : options(std::move(initial)) {}

    // Adds one to a counter and wakes the waiters.
    void count(std::uint64_t media_counters::*field)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++(counters.*field);
        }
        changed.notify_all();
    }

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    media_source_options options;                 // guarded by mutex
    std::size_t refuse = 0;                       // guarded by mutex
    media_counters counters;                      // guarded by mutex
    std::vector<std::weak_ptr<source_core>> sources; // guarded by mutex
    unsigned next_serial = 1;                     // guarded by mutex
};

} // namespace plenar_host
