// How the host's recorders name a unit: by identity. Built from a unit's
// identity (a like*) as it is, or from the unit_like* the host created the
// unit as, which is resolved to its identity with queryLike("like") — so a
// test may pass either without comparing the wrong pointer.
#pragma once

#include "plenar_host/identity.h"
#include "tarvo/unit_like.h"

namespace plenar_host {

class unit_ref {
public:
    unit_ref(Tarvo::like* identity) noexcept : mIdentity(identity) {}
    unit_ref(Tarvo::unit_like* unit) noexcept : mIdentity(Identity(unit)) {}

    Tarvo::like* get() const noexcept { return mIdentity; }

private:
    Tarvo::like* mIdentity;
};

} // namespace plenar_host
