// The make/model deliverable's registration: one bundle type, "mmr", made by
// Node__Create; the make/model units themselves come from that node. The
// three exported entry points come from the shared bundle code.
#include "tarvo/support/mmr/mmr_node.h"

#include "tarvo/support/plenar/bundle_entry_points.h"

namespace {

Tarvo::Support::unit_registry _T_registry()
{
    return {{"mmr", &Tarvo::Support::Mmr::Node__Create}};
}

} // namespace

PLENAR_BUNDLE_ENTRY_POINTS(_T_registry);
