// The host's receiver of a unit's lifecycle notices.
//
// The host hands it to `unit_like::startup`; the unit keeps the pointer
// (without owning it) until its worker has ended. "unit" in every notice is
// the unit's identity, its queryLike("like"), which may differ from the
// unit_like pointer the host created it as: the host compares units by
// identity.
//
// The slot order below is part of the ABI: after the two query operations,
// onUnitStarted, onUnitStopped, onUnitFailed.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class unit_handler_like : public like {
public:
    // First thing on the unit's worker thread after startup.
    virtual void onUnitStarted(like* unit) = 0;
    // Last thing on the unit's worker thread; after it the unit calls no
    // more notices on this handler and may be destroyed.
    virtual void onUnitStopped(like* unit) = 0;
    // A lifecycle call failed; `status` is a status code (tarvo/status.h).
    // Comes on the thread of the refused call (startup) or on the worker.
    virtual void onUnitFailed(like* unit, int status) = 0;

protected:
    ~unit_handler_like() = default;
};

} // namespace Tarvo
