// A unit that is also a factory of further units (a node). The host asks a
// node for this interface and creates units through it by type name; every
// unit created this way belongs to the host until its `destroy()`, exactly
// like a unit created by the bundle, and the node keeps no hold on it.
//
// The slot order is part of the ABI: after the two query operations,
// createUnit.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class unit_like;

class unit_factory_like : public like {
public:
    // The new unit's unit_like, or null for an unknown type or a unit that
    // could not be created (the reason is logged).
    virtual unit_like* createUnit(const char* type, const char* name, const char* conf) = 0;

protected:
    ~unit_factory_like() = default;
};

} // namespace Tarvo
