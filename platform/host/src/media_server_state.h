// What a media server shares with the sources it handed out: the options for
// new sources, the refusal budget, the counters and weak links to the
// sources. Held by shared pointer by the server and by every source (and its
// thread), so whichever ends last frees it.
#pragma once

#include "plenar_host/media_counters.h"
#include "plenar_host/media_source_options.h"
#include "tarvo/support/mutex.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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
            Tarvo::Support::mutex_lock lock(mutex);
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
            Tarvo::Support::mutex_lock lock(mutex);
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

    mutable Tarvo::Support::mutex mutex;
    mutable Tarvo::Support::condition_variable changed;
    media_source_options options TARVO_GUARDED_BY(mutex);
    std::size_t refuse TARVO_GUARDED_BY(mutex) = 0;
    media_counters counters TARVO_GUARDED_BY(mutex);
    std::vector<std::weak_ptr<source_core>> sources TARVO_GUARDED_BY(mutex);
    unsigned next_serial TARVO_GUARDED_BY(mutex) = 1;
    std::map<std::string, channel_record> channels TARVO_GUARDED_BY(mutex);
};

} // namespace plenar_host
