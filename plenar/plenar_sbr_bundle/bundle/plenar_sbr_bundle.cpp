// The seat-belt deliverable's registration: one unit type, "sbr", made by
// Unit__Create. The three exported entry points come from the shared bundle
// code (bundle_entry_points.h); this file only hands them the table.
#include "../src/unit/sbr_unit_create.h"
#include "tarvo/support/plenar/bundle_entry_points.h"

namespace {

Tarvo::Support::unit_registry _T_registry()
{
    return {{"sbr", &Tarvo::Support::SbrBundle::Unit__Create}};
}

} // namespace

PLENAR_BUNDLE_ENTRY_POINTS(_T_registry);
