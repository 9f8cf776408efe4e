// The host's receiver of the outcomes of asynchronous actions (setup).
//
// The host passes it with each `unit_like::setup`; the unit keeps it with the
// queued action and calls it exactly once per action that it answers: on its
// worker thread when the action ran, or at once on the caller's thread when
// the action was refused (queue full, configuration rejected). Actions still
// queued when a unit is destroyed get no answer.
//
// The slot order below is part of the ABI: after the two query operations,
// onActionDone.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class async_result_like;

class async_action_handler_like : public like {
public:
    // `unit` is the unit's identity, its queryLike("like"). `result` lives
    // on the reporting thread's stack: it is read during the call only and
    // never kept.
    virtual void onActionDone(like* unit, async_result_like* result) = 0;

protected:
    ~async_action_handler_like() = default;
};

} // namespace Tarvo
