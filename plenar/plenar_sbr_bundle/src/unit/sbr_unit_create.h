// The factory of the seat-belt deliverable's unit type "sbr".
#pragma once

#include "tarvo/unit_like.h"

namespace Tarvo::Support::SbrBundle {

// A new seat-belt unit named `name`, configured by the JSON text `conf`
// (tarvo/support/sbr/sbr_json.h), with its recogniser open; the host owns
// it until its destroy(). Null, after a level 1 line, when the text is
// rejected or the recogniser cannot be opened. Never throws.
Tarvo::unit_like* Unit__Create(const char* name, const char* conf);

} // namespace Tarvo::Support::SbrBundle
