// A callable: something an observer list can call with an event's arguments
// and recognise again when the same subscriber subscribes a second time.
//
// Not an interface of the object model: callables never cross a component
// boundary. An observer owns its callable (Internal::observer).
#pragma once

namespace Tarvo::Support {

template <class R, class... A>
class callable {
public:
    virtual ~callable() = default;

    virtual R operator()(A... args) const = 0;

    // True when `other` calls the same thing; the observer list uses it to
    // find an earlier subscription of the same subscriber.
    virtual bool operator==(const callable& other) const = 0;
};

} // namespace Tarvo::Support
