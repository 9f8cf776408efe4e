// An observer list: a producer delivers each event to every subscriber, in
// order of descending priority and, within one priority, in the order they
// subscribed.
//
// The list owns its observers (Internal::observer, shared with the emits in
// flight) but not the objects their callables call: a subscriber must outlive
// the emits of every list it subscribed to. There is no unsubscribe; a
// subscription lasts as long as the list.
//
// Threads: `subscribe` may run on any thread, concurrently with `emit` on the
// producer's thread. mMutex guards the list only and is never held while an
// observer runs, so an observer may subscribe (itself or others) from inside
// its call. An emit calls the observers of the list as it was when the emit
// began: a subscription made meanwhile is first called by the next emit.
#pragma once

#include "tarvo/errors.h"
#include "tarvo/support/mutex.h"
#include "tarvo/support/plenar/callable.h"
#include "tarvo/support/plenar/observer.h"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tarvo::Support {

template <class Signature>
class observable;

template <class R, class... A>
class observable<R(A...)> {
public:
    using callable_type = callable<R, A...>;

    observable() = default;
    observable(const observable&) = delete;
    observable& operator=(const observable&) = delete;

    // Calls every live observer with `args`. An observer that throws
    // stop_propagation ends this emit quietly; any other exception leaves
    // emit for its caller.
    virtual void emit(A... args)
    {
        std::vector<std::shared_ptr<observer_type>> snapshot;
        {
            mutex_lock lock(mMutex);
            snapshot = mObservers;
        }
        try {
            for (const auto& o : snapshot) {
                // One that left the list after the snapshot was taken is skipped.
                if (o->isAlive())
                    (*o->call)(args...);
            }
        } catch (const stop_propagation&) {
        }
    }

    // Subscribes a copy of `call`, e.g. a method_call.
    template <class Call>
        requires std::derived_from<std::remove_cvref_t<Call>, callable_type>
    void subscribe(Call&& call, std::uint8_t priority = 0)
    {
        subscribe(std::unique_ptr<callable_type>(std::make_unique<std::remove_cvref_t<Call>>(std::forward<Call>(call))),
                  priority);
    }

    // Adds an observer calling `call` (null is ignored). An earlier
    // subscription with an equal callable is replaced: the subscriber keeps
    // one subscription, placed last among those of its priority. The
    // replacement happens in one step under the lock, so no emit can find
    // the list with neither the old nor the new subscription in it.
    // Throws only std::bad_alloc, and then leaves the list unchanged.
    void subscribe(std::unique_ptr<callable_type> call, std::uint8_t priority = 0)
    {
        if (!call)
            return;
        auto added = std::make_shared<observer_type>(std::move(call), priority);
        std::shared_ptr<observer_type> replaced; // released after the lock
        {
            mutex_lock lock(mMutex);
            // With room for one more, neither the erase nor the insert below
            // can fail half-way.
            mObservers.reserve(mObservers.size() + 1);
            const auto same = std::find_if(mObservers.begin(), mObservers.end(), [&](const auto& o) {
                return o->isAlive() && *o->call == *added->call;
            });
            if (same != mObservers.end()) {
                replaced = std::move(*same);
                replaced->kill();
                mObservers.erase(same);
            }
            const auto after = std::find_if(mObservers.begin(), mObservers.end(),
                                            [&](const auto& o) { return o->priority < priority; });
            mObservers.insert(after, std::move(added));
        }
    }

private:
    using observer_type = Internal::observer<R, A...>;

    mutex mMutex;
    std::vector<std::shared_ptr<observer_type>> mObservers TARVO_GUARDED_BY(mMutex); // descending priority
};

} // namespace Tarvo::Support
