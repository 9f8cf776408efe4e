// Node__Create: what the make/model deliverable registers for its bundle
// type "mmr". It makes a node unit (tarvo/support/plenar/node.h) whose
// factory makes make/model units under the type "mmr~mmr" (mmr_unit.h). The
// configuration text is not used.
//
// Returns the node's unit_like, or null (logged) when it cannot be made.
// Nothing is thrown. Runs on any host control thread.
#pragma once

#include "tarvo/unit_like.h"

namespace Tarvo::Support::Mmr {

inline constexpr char kMMR_UNIT_TYPE[] = "mmr~mmr";

Tarvo::unit_like* Node__Create(const char* name, const char* conf) noexcept;

} // namespace Tarvo::Support::Mmr
