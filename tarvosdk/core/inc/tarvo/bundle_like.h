// The unit factory of one loaded deliverable.
//
// A deliverable exports three C functions; the host installs the bundle with
// `PlenarBundleInit`, obtains this interface with `PlenarBundleGet`, creates
// units by type name with `createUnit` and releases the bundle with
// `PlenarBundleFini` before unloading the library. The library owns the
// bundle; the host owns every unit it created, until the unit's `destroy()`.
//
// The slot order is part of the ABI: after the two query operations,
// createUnit.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class unit_like;

class bundle_like : public like {
public:
    // The new unit's unit_like, or null for an unknown type or a unit that
    // could not be created (the reason is logged).
    virtual unit_like* createUnit(const char* type, const char* name, const char* conf) = 0;

protected:
    ~bundle_like() = default;
};

// The exported entry points, as a host resolves them by name.
using bundle_init_fn = bool (*)(void* aBundleHost);
using bundle_get_fn = bundle_like* (*)();
using bundle_fini_fn = void (*)();

} // namespace Tarvo
