// The statistics provider of an ANPR unit: one line per collection,
//
//   {"type":"anpr","name":"<unit name>","stat":{"queue":[<offered>,<dropped>]}}
//
// where offered counts the frames put into the unit's image queue and
// dropped those pushed out of it by newer ones. The provider also counts
// the frames the worker took from the queue (not part of the line): offered
// = taken + dropped + the frames still queued.
//
// Owned by the unit; the host's collector calls collectStats on its own
// thread. The counters are relaxed atomics written by the media source's
// thread (offered, dropped) and the worker (taken).
#pragma once

#include "tarvo/support/plenar/queue_stats_provider.h"

#include <atomic>
#include <cstddef>

namespace Tarvo::Support::AnprUnit {

class stats_provider final : public Tarvo::Support::queue_stats_provider {
public:
    explicit stats_provider(const char* name) : queue_stats_provider("anpr", name) {}

    void addOffered() noexcept { addQueued(); }
    std::size_t getOffered() const noexcept { return getQueued(); }

    void addTaken() noexcept { mTaken.fetch_add(1, std::memory_order_relaxed); }
    std::size_t getTaken() const noexcept { return mTaken.load(std::memory_order_relaxed); }

private:
    std::atomic<std::size_t> mTaken{0};
};

} // namespace Tarvo::Support::AnprUnit
