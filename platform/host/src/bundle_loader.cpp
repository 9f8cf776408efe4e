/*
 * Finds a bundle's shared library, checks it with ElfProblem, loads it with dlopen and looks up
 * its three entry points; bundle_loader then owns the loaded library for its lifetime. The
 * constructor runs PlenarBundleInit with the host and takes the bundle from PlenarBundleGet, and
 * only then keeps the handle. The destructor calls PlenarBundleFini before dlclose, and createUnit
 * forwards to the bundle obtained at load.
 */
#include "plenar_host/bundle_loader.h"

#include "elf_check.h"

#include "tarvo/support/log.h"

#include <dlfcn.h>

#include <cstdlib>

namespace plenar_host {

namespace {

using Tarvo::Support::kLOG_DEBUG;

constexpr const char kDefaultRoot[] = "/opt/tarvo/";

// Closes the library when installing fails half-way.
struct library_guard {
    // Owning handle. Null means there is nothing to close, which is how the constructor hands
    // ownership on.
    void* handle;
    ~library_guard()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
};

std::string LastDlError()
{
    const char* text = dlerror();
    // dlerror gives null when no error is pending since its last call, and that case reads as
    // "unknown error".
    return text != nullptr ? text : "unknown error";
}

} // namespace

std::string DistHome()
{
    const char* root = std::getenv("TARVO_DIST_HOME");
    // An unset or empty TARVO_DIST_HOME falls back to the default root.
    return root != nullptr && *root != '\0' ? root : kDefaultRoot;
}

std::string BundlePath(const std::string& nameOrPath)
{
    // Names that are empty or consist only of directory dots are refused before any path is built.
    if (nameOrPath.empty() || nameOrPath == "." || nameOrPath == "..")
        throw load_error("bundle '" + nameOrPath + "': not a deliverable name or path");
    // A value containing a slash is taken as a path and used unchanged.
    if (nameOrPath.find('/') != std::string::npos)
        return nameOrPath;
    std::string root = DistHome();
    if (root.back() != '/')
        root += '/';
    // Example: "vision" with root "/srv/t" becomes "/srv/t/lib/plenar/vision.so", because the
    // missing trailing slash on the root is added first.
    return root + "lib/plenar/" + nameOrPath + ".so";
}

bundle_loader::bundle_loader(const std::string& nameOrPath) : mPath(BundlePath(nameOrPath))
{
    // The file is checked before dlopen, so a malformed library is refused with a reason instead
    // of being mapped.
    if (const auto problem = ElfProblem(mPath))
        throw load_error(mPath + ": not a shared library for this machine: " + *problem);
    // RTLD_NOW resolves every symbol at load time, so unresolved references fail here rather than
    // on a later call. RTLD_LOCAL keeps the bundle's symbols out of the global namespace.
    library_guard library{dlopen(mPath.c_str(), RTLD_NOW | RTLD_LOCAL)};
    if (library.handle == nullptr)
        throw load_error(mPath + ": dlopen failed: " + LastDlError());

    auto init = reinterpret_cast<Tarvo::bundle_init_fn>(dlsym(library.handle, "PlenarBundleInit"));
    auto get = reinterpret_cast<Tarvo::bundle_get_fn>(dlsym(library.handle, "PlenarBundleGet"));
    auto fini = reinterpret_cast<Tarvo::bundle_fini_fn>(dlsym(library.handle, "PlenarBundleFini"));
    // All three entry points must exist before init runs, so a library that exports only some of
    // them is never initialised.
    for (const auto& [found, name] : {std::pair{init != nullptr, "PlenarBundleInit"},
                                      std::pair{get != nullptr, "PlenarBundleGet"},
                                      std::pair{fini != nullptr, "PlenarBundleFini"}}) {
        if (!found)
            throw load_error(mPath + ": entry point " + name + " not found");
    }
    if (!init(static_cast<Tarvo::like*>(&mHost)))
        throw load_error(mPath + ": PlenarBundleInit refused (is the library installed twice?)");
    Tarvo::bundle_like* bundle = get();
    if (bundle == nullptr) {
        // Init has already succeeded, so fini is called to undo it before the guard closes the
        // library.
        fini();
        throw load_error(mPath + ": PlenarBundleGet returned no bundle");
    }
    mHandle = library.handle;
    // Clearing the guard's handle hands the library to the loader; any throw before this point
    // closes it instead.
    library.handle = nullptr;
    mFini = fini;
    mBundle = bundle;
    TARVO_LOG(kLOG_DEBUG, "done: load <%s>", mPath.c_str());
}

bundle_loader::~bundle_loader()
{
    // Fini runs before dlclose because its code lives inside the library being unloaded.
    mFini();
    mBundle = nullptr;
    if (dlclose(mHandle) != 0)
        TARVO_LOG(Tarvo::Support::kLOG_WARNING, "fail: dlclose <%s> (%s)", mPath.c_str(), LastDlError().c_str());
}

Tarvo::unit_like* bundle_loader::createUnit(const char* type, const char* name, const char* conf) const
{
    return mBundle->createUnit(type, name, conf);
}

} // namespace plenar_host
