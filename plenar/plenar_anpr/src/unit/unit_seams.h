// Test seams of the ANPR unit: points where a test holds the unit's worker
// thread to make a race happen every time instead of now and then.
//
// SetWorkerPopHook: `hook` runs on the worker at the entry of every look
// for its next task, before the queue lock is taken - where the worker has
// decided to look for work but holds nothing. `unit` must come from
// Unit__Create; install the hook before startup().
#pragma once

#include "tarvo/unit_like.h"

#include <functional>

namespace Tarvo::Support::AnprUnit {

void SetWorkerPopHook(Tarvo::unit_like* unit, std::function<void()> hook);

} // namespace Tarvo::Support::AnprUnit
