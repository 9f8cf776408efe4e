// Loading one deliverable the way the host server does: a check that the
// file is a complete ELF shared object of this machine (the system loader
// would map a truncated one and fault on it), dlopen (RTLD_NOW,
// RTLD_LOCAL), resolve PlenarBundleInit / PlenarBundleGet / PlenarBundleFini,
// Init with a bundle-host object, Get the bundle, create units from it; on
// destruction Fini, then dlclose.
//
// Ownership and order: the loader owns the library and the bundle-host
// object. Units created through it belong to the caller, who shuts down and
// destroys every one of them before the loader ends — their code lives in
// the library. One loader per library: a second load of a library that is
// already installed in this process fails at Init.
//
// Used by one control thread at a time (the entry points are not reentrant).
#pragma once

#include "plenar_host/bundle_host.h"
#include "tarvo/bundle_like.h"
#include "tarvo/unit_like.h"

#include <stdexcept>
#include <string>

namespace plenar_host {

// A deliverable that cannot be loaded or installed; what() names the file
// and the reason.
class load_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The installation root: $TARVO_DIST_HOME, or "/opt/tarvo/" when it is unset
// or empty.
std::string DistHome();

// Where a deliverable is found: a text containing '/' is a path and is used
// as it is; a bare name is the staged deliverable
// <root>/lib/plenar/<name>.so. An empty text or "." / ".." is refused with
// load_error.
std::string BundlePath(const std::string& nameOrPath);

class bundle_loader {
public:
    // Loads and installs; throws load_error with the path and the reason.
    explicit bundle_loader(const std::string& nameOrPath);
    bundle_loader(const bundle_loader&) = delete;
    bundle_loader& operator=(const bundle_loader&) = delete;
    // PlenarBundleFini, then dlclose.
    ~bundle_loader();

    Tarvo::bundle_like& bundle() const noexcept { return *mBundle; }
    // The new unit's unit_like, or null when the bundle refused (it logs why).
    Tarvo::unit_like* createUnit(const char* type, const char* name, const char* conf) const;
    const std::string& path() const noexcept { return mPath; }

private:
    std::string mPath;
    bundle_host mHost; // recorded by the bundle until Fini
    void* mHandle = nullptr;
    Tarvo::bundle_fini_fn mFini = nullptr;
    Tarvo::bundle_like* mBundle = nullptr;
};

} // namespace plenar_host
