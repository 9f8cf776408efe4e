// The fake deliverable's registration: "camera", "relay" and the node "hub".
#include "fake_units.h"

#include "tarvo/support/plenar/bundle_entry_points.h"

namespace {

Tarvo::Support::unit_registry _T_registry()
{
    return {{"camera", &plenar_host_fake::Camera__Create},
            {"relay", &plenar_host_fake::Relay__Create},
            {"hub", &plenar_host_fake::Hub__Create}};
}

} // namespace

PLENAR_BUNDLE_ENTRY_POINTS(_T_registry);
