// The three C functions every deliverable exports, and how a deliverable
// gets them.
//
// The host loads a deliverable, calls `PlenarBundleInit` with its bundle-host
// pointer, `PlenarBundleGet` for the bundle, creates units through it and
// calls `PlenarBundleFini` before unloading. The library owns its single
// bundle; unloading it with a bundle still installed destroys the bundle.
//
// All the behaviour lives in initBundle/getBundle/finiBundle, shared by every
// deliverable. A deliverable differs only in its registration table, which
// it hands over by expanding PLENAR_BUNDLE_ENTRY_POINTS once, in its bundle
// source, with a function that builds the table:
//
//   #include "tarvo/support/plenar/bundle_entry_points.h"
//   namespace {
//   Tarvo::Support::unit_registry _T_registry()
//   {
//       return {{"anpr", &Tarvo::Support::AnprUnit::Unit__Create}};
//   }
//   } // namespace
//   PLENAR_BUNDLE_ENTRY_POINTS(_T_registry);
//
// Why a macro: a deliverable links this framework as a static archive, and
// the linker takes from an archive only the objects something references. A
// deliverable's own code never calls its entry points, so entry points
// compiled into the archive would silently be left out. Expanded in the
// deliverable's own source they are always there, and they pull in the shared
// code they call. They are the only symbols with default visibility; the
// plug-in's version script keeps everything else local.
//
// Calling rule: the host does not call these concurrently with each other or
// with createUnit; they take no lock. No exception leaves them.
#pragma once

#include "tarvo/bundle_like.h"
#include "tarvo/support/plenar/bundle.h"
#include "tarvo/support/plenar/bundle_core_provider.h"

namespace Tarvo::Support {

using plenar_bundle = bundle<bundle_core_provider>;

// Builds the deliverable's registration table; called on each install.
using unit_registry_builder = unit_registry (*)();

// Installs a bundle holding the table `buildRegistry` makes, unless
// `aBundleHost` is null or a bundle is installed already. True when this call
// installed one.
bool initBundle(void* aBundleHost, unit_registry_builder buildRegistry) noexcept;

// The installed bundle's bundle_like, or null.
bundle_like* getBundle() noexcept;

// Destroys the installed bundle, if any; a later initBundle may install anew.
void finiBundle() noexcept;

} // namespace Tarvo::Support

#define PLENAR_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

PLENAR_BUNDLE_EXPORT bool PlenarBundleInit(void* aBundleHost) noexcept;
PLENAR_BUNDLE_EXPORT Tarvo::bundle_like* PlenarBundleGet() noexcept;
PLENAR_BUNDLE_EXPORT void PlenarBundleFini() noexcept;

#define PLENAR_BUNDLE_ENTRY_POINTS(buildRegistry)                                                  \
    PLENAR_BUNDLE_EXPORT bool PlenarBundleInit(void* aBundleHost) noexcept                         \
    {                                                                                              \
        return ::Tarvo::Support::initBundle(aBundleHost, (buildRegistry));                         \
    }                                                                                              \
    PLENAR_BUNDLE_EXPORT Tarvo::bundle_like* PlenarBundleGet() noexcept                            \
    {                                                                                              \
        return ::Tarvo::Support::getBundle();                                                      \
    }                                                                                              \
    PLENAR_BUNDLE_EXPORT void PlenarBundleFini() noexcept                                          \
    {                                                                                              \
        ::Tarvo::Support::finiBundle();                                                            \
    }                                                                                              \
    static_assert(true, "PLENAR_BUNDLE_ENTRY_POINTS takes a semicolon")
