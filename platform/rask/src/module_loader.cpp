// ObelMldLoad: finding a module file in the caller's directories and marking
// the module loaded, and the module part of the control API.
//
// A module is a file named "<name>.obm" whose first line reads
// "obel-module <name>" (platform/rask/README.md). The recognisers themselves
// live inside this library; the file is what makes a module present in an
// installation, so a missing or foreign file fails the load just as a missing
// shared object would. Every load looks at the directories again, also for a
// module loaded before.
//
// Module names become file names, so only lower-case letters, digits, '-'
// and '_' are accepted: a name can never reach outside the directories given.
#include "module_registry.h"

#include "error_text.h"
#include "fault_points.h"

#include "rask/obel.h"
#include "rask/rask_control.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

using rask_internal::SetError;

constexpr size_t kMaxModuleNameLength = 64;
constexpr char kModuleSuffix[] = ".obm";
constexpr char kModuleMagic[] = "obel-module ";

class loaded_modules {
public:
    // True when the module was loaded before.
    bool add(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return !mNames.insert(name).second;
    }

    bool contains(std::string_view name)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mNames.find(name) != mNames.end();
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mNames.clear();
    }

private:
    std::mutex mMutex;
    std::set<std::string, std::less<>> mNames; // guarded by mMutex
};

loaded_modules& Loaded()
{
    static loaded_modules modules;
    return modules;
}

bool ValidModuleName(const char* name)
{
    size_t length = 0;
    for (const char* c = name; *c != '\0'; ++c, ++length) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-' || *c == '_';
        if (!ok || length >= kMaxModuleNameLength)
            return false;
    }
    return length != 0 && name[0] != '-';
}

std::string ModulePath(const std::string& dir, const char* name)
{
    std::string path = dir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    path += kModuleSuffix;
    return path;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True when the file's first line is exactly "obel-module <name>".
bool HoldsModule(const std::string& path, const char* name)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    char line[sizeof(kModuleMagic) + kMaxModuleNameLength + 4] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read)
        return false;
    std::string first(line);
    while (!first.empty() && (first.back() == '\n' || first.back() == '\r'))
        first.pop_back();
    return first == std::string(kModuleMagic) + name;
}

int64_t Load(const char* name, const char* const* dirs, uint32_t dirCount, uint32_t flags, obel_error* error)
{
    if (name == nullptr)
        return SetError(error, rask_internal::kErrInvalidArgument, "ObelMldLoad: null module name");
    if (!ValidModuleName(name))
        return SetError(error, rask_internal::kErrInvalidArgument, "ObelMldLoad: invalid module name <%s>", name);
    if (flags != 0)
        return SetError(error, rask_internal::kErrInvalidArgument, "module <%s>: flags must be 0 (got %u)", name,
                        flags);
    if (dirs == nullptr || dirCount == 0)
        return SetError(error, rask_internal::kErrInvalidArgument, "module <%s>: no directory to load from", name);
    for (uint32_t i = 0; i < dirCount; ++i) {
        if (dirs[i] == nullptr)
            return SetError(error, rask_internal::kErrInvalidArgument, "module <%s>: directory %u is null", name, i);
    }
    if (rask_internal::ShouldFail("ObelMldLoad") || rask_internal::ShouldFail(name))
        return SetError(error, rask_internal::kErrInjected, "module <%s>: load refused (injected fault)", name);

    std::string searched;
    for (uint32_t i = 0; i < dirCount; ++i) {
        const std::string path = ModulePath(dirs[i], name);
        if (!IsRegularFile(path)) {
            searched += (searched.empty() ? "" : ", ") + std::string(dirs[i]);
            continue;
        }
        if (!HoldsModule(path, name))
            return SetError(error, rask_internal::kErrRefused,
                            "module <%s>: %s is not a module file (first line must be \"%s%s\")", name, path.c_str(),
                            kModuleMagic, name);
        return Loaded().add(name) ? 1 : 0;
    }
    return SetError(error, rask_internal::kErrNotFound, "module <%s> not found: no %s%s in %s", name, name,
                    kModuleSuffix, searched.c_str());
}

} // namespace

namespace rask_internal {

bool IsModuleLoaded(std::string_view name) noexcept
{
    try {
        return Loaded().contains(name);
    } catch (...) {
        return false;
    }
}

} // namespace rask_internal

extern "C" {

RASK_API int64_t ObelMldLoad(const char* name, const char* const* dirs, uint32_t dir_count, uint32_t flags,
                             obel_error* error)
{
    try {
        return Load(name, dirs, dir_count, flags, error);
    } catch (...) {
        return SetError(error, rask_internal::kErrNoMemory, "module <%s>: out of memory",
                        name != nullptr ? name : "");
    }
}

RASK_API int RaskControlModuleLoaded(const char* name)
{
    return name != nullptr && rask_internal::IsModuleLoaded(name) ? 1 : 0;
}

RASK_API void RaskControlForgetModules(void)
{
    try {
        Loaded().clear();
    } catch (...) {
    }
}

} // extern "C"
