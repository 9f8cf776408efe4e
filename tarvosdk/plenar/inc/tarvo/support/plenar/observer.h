// One subscription of an observer list: the callable it calls, its priority
// and whether it is still in its list.
//
// An observer is always held by std::shared_ptr: the list holds one
// reference, and every emit in flight holds one for its snapshot of the list,
// so an observer removed while an emit is running stays valid until that emit
// is done with it. The observer owns its callable.
#pragma once

#include "tarvo/support/plenar/callable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace Tarvo::Support::Internal {

template <class R, class... A>
class observer {
public:
    observer(std::unique_ptr<callable<R, A...>> call, std::uint8_t priority) noexcept
        : call(std::move(call)), priority(priority)
    {
        alive.test_and_set(std::memory_order_relaxed);
    }

    observer(const observer&) = delete;
    observer& operator=(const observer&) = delete;

    // Read with test(), never test_and_set(): an emit that still holds the
    // observer in its snapshot after the observer left the list must see it
    // cleared, and a test_and_set by another snapshot (a nested or concurrent
    // emit) would set it again and bring the removed subscription back to
    // life for every later reader.
    bool isAlive() const noexcept { return alive.test(std::memory_order_acquire); }

    // Called once, under the list's mutex, when the observer leaves its list.
    void kill() noexcept { alive.clear(std::memory_order_release); }

    const std::unique_ptr<callable<R, A...>> call;
    const std::uint8_t priority; // higher values are notified first

private:
    std::atomic_flag alive; // set while the observer is in its list
};

} // namespace Tarvo::Support::Internal
