// The parameter operations of the principal plate recogniser (rask/kov.h):
// set-parameter, text parameter (SETKOVI) and RaskprincApplyparam.
//
// Each checks the parameter id and value against a table of what this
// library accepts (platform/rask/README.md lists it), keeps an accepted value
// in the recogniser's pending settings, and records the call in the
// recogniser's journal, refused calls included. Apply checks that the
// pending settings fit together and makes them the applied ones.
//
// Fault points: every set-parameter call checks "RaskprincSetparam" and, when
// that does not fire, the parameter's name (e.g. "PLATE_STAR_MAX"); the text
// parameter checks "RaskprincSetstrparam" and then "SETKOVI"; apply checks
// "RaskprincApplyparam". A fired point fails the call whatever its value, so
// each call checks each of its points once.
#pragma once

#include "rask/kov.h"
#include "rask/obel.h"

#include <cstdint>

namespace rask_internal {

int64_t RaskprincSetparam(obel_binding* binding, obel_error* error, uint32_t id, uint64_t value);
int64_t RaskprincSetstrparam(obel_binding* binding, obel_error* error, uint32_t id, const char* text,
                             uint32_t count);
int64_t RaskprincApplyparam(obel_binding* binding, obel_error* error);

} // namespace rask_internal
