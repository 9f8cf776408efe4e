// The one unit type of the test plug-in: a unit that does nothing but answer
// the object model, so tests see what the bundle hands out.
#pragma once

#include "tarvo/unit_like.h"

namespace Tarvo::Support::Probe {

// A new probe unit named `name`; the configuration text is not used and may
// be null. Null when the unit cannot be made (logged).
unit_like* Unit__Create(const char* name, const char* conf) noexcept;

} // namespace Tarvo::Support::Probe
