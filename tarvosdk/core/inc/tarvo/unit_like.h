// A processing unit as the host sees it.
//
// A unit is created by a bundle or a node factory and belongs to the host
// from then until its `destroy()`. The host drives it from its control
// threads: `setup` hands over a configuration text whose outcome comes back
// later through the action handler, `startup` starts the unit's work and
// `shutdown` stops it; `shutdown` comes before `destroy`. Handlers are not
// owned by the unit and outlive it.
//
// The slot order below is part of the ABI: after the two query operations,
// `destroy()` (from destroyable_like), then getName, setup, startup,
// shutdown.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

// Implemented by the host.
class async_action_handler_like;
class unit_handler_like;

class unit_like : public destroyable_like {
public:
    // The name given at creation; valid as long as the unit lives.
    virtual const char* getName() const = 0;
    virtual void setup(async_action_handler_like* handler, const char* conf) = 0;
    virtual void startup(unit_handler_like* handler) = 0;
    virtual void shutdown() = 0;

protected:
    ~unit_like() = default;
};

} // namespace Tarvo
