// A callable bound to one object and one of its member functions, typically
// an interface operation such as track_consumer_like::onTrack:
//
//   method_call call(consumer, &Tarvo::track_consumer_like::onTrack);
//
// The target is not owned: whoever subscribes it keeps it alive for as long
// as the observer list can call it. Two method_calls are equal when they bind
// the same target pointer and the same member.
#pragma once

#include "tarvo/support/plenar/callable.h"

namespace Tarvo::Support {

template <class T, class R, class... A>
class method_call : public callable<R, A...> {
public:
    using method_type = R (T::*)(A...);

    method_call(T* target, method_type method) noexcept : mTarget(target), mMethod(method) {}

    // A virtual member dispatches through the target's interface.
    R operator()(A... args) const override { return (mTarget->*mMethod)(args...); }

    bool operator==(const callable<R, A...>& other) const override
    {
        const auto* same = dynamic_cast<const method_call*>(&other);
        return same != nullptr && same->mTarget == mTarget && same->mMethod == mMethod;
    }

private:
    T* mTarget;
    method_type mMethod;
};

} // namespace Tarvo::Support
