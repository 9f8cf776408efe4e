/*
 * Loads Obel modules from the distribution's module directory, whose root comes from
 * TARVO_DIST_HOME, or /opt/tarvo/ when that is unset. Each entry point formats the directory into
 * a stack buffer through the injected formatter and then calls ObelMldLoad. The unit variant loads
 * one named module. The plate variant loads KOV_MODULE_NAME first and then each module
 * MurlibModulesOf lists for the templates, stopping at the first failure. module_list ties the
 * listed names to MurlibStrlstDestroy, so they are released on every return path.
 */
#include "obel_module_loader.h"

#include "tarvo/support/log.h"
#include "tarvo/support/plenar/obel_error_record.h"
#include "tarvo/support/plenar/obel_modules.h"

#include "rask/murlib.h"
#include "rask/obel.h"

#include <cstdio>
#include <cstdlib>

namespace Tarvo::Support {

namespace {

constexpr char kFunction[] = "_T_load_obel_modules";
constexpr char kDistHomeVariable[] = "TARVO_DIST_HOME";
constexpr char kDefaultRoot[] = "/opt/tarvo/";
// The root is substituted verbatim: the default root, which ends in a slash,
// gives a doubled slash, which the runtime accepts.
constexpr char kModuleDirFormat[] = "%s/libexec/plenar/obel/modules/";

// Owns a filled module list; the list's names are freed by the library.
class module_list {
public:
    module_list() noexcept = default;
    ~module_list() { MurlibStrlstDestroy(&mList); }
    module_list(const module_list&) = delete;
    module_list& operator=(const module_list&) = delete;

    murlib_strlst* get() noexcept { return &mList; }
    // A list with no names array counts as empty whatever its count holds, so indexing never
    // touches a null array.
    std::size_t size() const noexcept { return mList.names != nullptr ? mList.count : 0; }
    const char* operator[](std::size_t i) const noexcept { return mList.names[i]; }

private:
    murlib_strlst mList{};
};

} // namespace

int obel_module_loader::FormatModuleDir(char* buffer, std::size_t size, const char* root)
{
    // Example: root "/opt/tarvo/" gives "/opt/tarvo//libexec/plenar/obel/modules/", 40 characters,
    // well inside the 128-byte buffer.
    return std::snprintf(buffer, size, kModuleDirFormat, root);
}

bool obel_module_loader::prepareDir(char (&dir)[kDirSize]) const noexcept
{
    TARVO_LOG_AS(kFunction, kLOG_DEBUG, "exec");
    const char* root = std::getenv(kDistHomeVariable);
    if (root == nullptr) {
        TARVO_LOG_AS(kFunction, kLOG_INFO, "fail: getenv <ENV_DIST_HOME> (using %s)", kDefaultRoot);
        root = kDefaultRoot;
    }
    // sizeof dir is the full 128 bytes, because dir is a reference to the array and not a decayed
    // pointer.
    const int answer = mFormat(dir, sizeof dir, root);
    if (answer < 0) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: snprintf (answer:%d)", answer);
        return false;
    }
    // snprintf answers the length it wanted. An answer of 128 or more means the text was cut, so
    // an over-long TARVO_DIST_HOME stops the load instead of loading from a truncated path.
    if (static_cast<std::size_t>(answer) >= sizeof dir) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: snprintf (buffer too small)");
        return false;
    }
    TARVO_LOG_AS(kFunction, kLOG_DEBUG, "exec: ObelMldLoad (path:%s)", dir);
    return true;
}

bool obel_module_loader::load(const char* module, const char* dir) noexcept
{
    // The search list holds just this one directory, hence the count of 1 passed below.
    const char* dirs[] = {dir};
    obel_error_record error;
    // A negative answer is failure; the error record supplies the library's message for the log.
    if (ObelMldLoad(module, dirs, 1, 0, error.get()) < 0) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: ObelMldLoad <%s> (%s)", module, error.message());
        return false;
    }
    TARVO_LOG_AS(kFunction, kLOG_DEBUG, "done: ObelMldLoad <%s>", module);
    return true;
}

void obel_module_loader::loadUnitModule(const char* module) const noexcept
{
    char dir[kDirSize];
    // Failures are already logged inside prepareDir and load; in that case only the closing "done"
    // line is left out.
    if (!prepareDir(dir) || !load(module, dir))
        return;
    TARVO_LOG_AS(kFunction, kLOG_DEBUG, "done");
}

bool obel_module_loader::loadPlateModules(const char* templates) const noexcept
{
    char dir[kDirSize];
    // If the KOV module cannot be loaded, nothing is listed or loaded after it.
    if (!prepareDir(dir) || !load(KOV_MODULE_NAME, dir))
        return false;

    // The listing's answer is not needed: a list it could not fill is empty
    // and loads nothing more.
    module_list modules;
    MurlibModulesOf(nullptr, modules.get(), templates, 0);
    for (std::size_t i = 0; i < modules.size(); ++i) {
        TARVO_LOG_AS(kFunction, kLOG_DEBUG, "exec: ObelMldLoad <%s>", modules[i]);
        // The first module that fails ends the loop with false; modules loaded before it are not
        // unloaded here.
        if (!load(modules[i], dir)) {
            TARVO_LOG_AS(kFunction, kLOG_DEBUG, "done");
            return false;
        }
    }
    TARVO_LOG_AS(kFunction, kLOG_DEBUG, "done");
    return true;
}

} // namespace Tarvo::Support
