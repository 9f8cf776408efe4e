// A link set: named interface providers that a unit publishes (its transmit
// pads) or that the host hands to a unit when it links it to its partners.
//
// The set does not own the providers it names. The pointer `get` answers is
// valid as long as the set's owner keeps its partners alive.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class set_like : public like {
public:
    // The interface named `name` of the provider registered under `name`, or
    // null: for a null name, an unknown name, or a provider that does not
    // implement the interface of that name.
    virtual like* get(const char* name) = 0;

protected:
    ~set_like() = default;
};

} // namespace Tarvo
