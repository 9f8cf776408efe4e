// The statistics provider of a unit that reports one queue: how many items
// were queued and how many were dropped on overflow. Each unit type derives
// its own provider from it, naming only its type text:
//
//   {"type":"<type>","name":"<unit name>","stat":{"queue":[<queued>,<dropped>]}}
//
// The line has no spaces and no line terminator; the unit name is
// JSON-escaped. The counters are relaxed atomics: producer threads write
// them without a lock and the host's thread prints whatever values it reads.
#pragma once

#include "tarvo/support/plenar/stats_provider.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace Tarvo::Support {

class queue_stats_provider : public stats_provider {
public:
    // `type` is the unit type text ("anpr", "mmr", "sbr"); null counts as
    // empty, as does a null `name`.
    queue_stats_provider(const char* type, const char* name);

    // Logs "fail: printfCollector" when the line could not be delivered.
    void collectStats(Tarvo::stats_collector_like& collector) override;

    void setQueue(std::size_t queued, std::size_t dropped) noexcept
    {
        mQueued.store(queued, std::memory_order_relaxed);
        mDropped.store(dropped, std::memory_order_relaxed);
    }
    void addQueued(std::size_t n = 1) noexcept { mQueued.fetch_add(n, std::memory_order_relaxed); }
    void addDropped(std::size_t n = 1) noexcept { mDropped.fetch_add(n, std::memory_order_relaxed); }
    std::size_t getQueued() const noexcept { return mQueued.load(std::memory_order_relaxed); }
    std::size_t getDropped() const noexcept { return mDropped.load(std::memory_order_relaxed); }

private:
    const std::string mType;
    std::atomic<std::size_t> mQueued{0};
    std::atomic<std::size_t> mDropped{0};
};

} // namespace Tarvo::Support
