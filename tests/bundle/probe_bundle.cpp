// The test plug-in's registration: one type, "probe".
#include "probe_unit.h"

#include "tarvo/support/plenar/bundle_entry_points.h"

namespace {

Tarvo::Support::unit_registry _T_registry()
{
    return {{"probe", &Tarvo::Support::Probe::Unit__Create}};
}

} // namespace

PLENAR_BUNDLE_ENTRY_POINTS(_T_registry);
