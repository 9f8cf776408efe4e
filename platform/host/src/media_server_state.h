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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plenar_host {

class source_core;

class media_server_state {
public:
    explicit media_server_state(media_source_options initial) : options(std::move(initial)) {}

    // What the sources of one channel did.
    struct channel_record {
        media_counters counters;
        std::map<std::string, std::uint64_t> unbuilt_by;
        std::vector<std::thread::id> askers;
    };

    // Adds one to a counter, in the channel's too (none for ""), and wakes
    // the waiters.
    void count(std::uint64_t media_counters::*field, const std::string& channel = {})
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++(counters.*field);
            if (!channel.empty())
                ++(channels[channel].counters.*field);
        }
        changed.notify_all();
    }

    // A frame the factory or a builder refused at `step`: refused, unbuilt.
    void countUnbuilt(const std::string& channel, const char* step)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++counters.refused;
            ++counters.unbuilt;
            if (!channel.empty()) {
                channel_record& c = channels[channel];
                ++c.counters.refused;
                ++c.counters.unbuilt;
                ++c.unbuilt_by[step != nullptr ? step : "frame"];
            }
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
    std::map<std::string, channel_record> channels; // guarded by mutex
};

} // namespace plenar_host
