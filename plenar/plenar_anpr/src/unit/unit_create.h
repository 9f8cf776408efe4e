// Unit__Create: the factory the ANPR bundle registers for the unit type
// "anpr".
//
// Reads the configuration text, builds the unit with a plate engine for the
// configured stream size and returns its unit_like, which belongs to the
// host until its destroy(). Null (with the reason in the log) for a null
// name, a null, malformed or rejected configuration, or an engine that
// cannot be built. Nothing is thrown.
//
// The unit's identity - the pointer in every notice it sends the host - is
// its queryLike("like"), which differs from the unit_like returned here.
//
// Runs on any host control thread.
#pragma once

#include "tarvo/unit_like.h"

namespace Tarvo::Support::AnprUnit {

Tarvo::unit_like* Unit__Create(const char* name, const char* conf) noexcept;

} // namespace Tarvo::Support::AnprUnit
