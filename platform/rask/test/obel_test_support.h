// Helpers shared by the runtime, module and plate recogniser tests: an error
// record, a temporary module directory, a valid open record and typed calls
// of looked-up operations.
#pragma once

#include "rask/kov.h"
#include "rask/obel.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace obel_testing {

// An error record prepared as the plug-ins prepare it.
struct error_record {
    error_record() { reset(); }
    void reset()
    {
        record = obel_error{0, 0, OBEL_ERROR_TEXT_SIZE, text};
        text[0] = '\0';
    }
    std::string str() const { return text; }

    char text[OBEL_ERROR_TEXT_SIZE];
    obel_error record;
};

// A fresh directory under the temporary directory, removed with everything
// in it when the object goes.
class temp_dir {
public:
    temp_dir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rask-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        mPath = pattern;
    }
    ~temp_dir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return mPath; }

    // Writes `content` to the file `name` in the directory.
    void write(const std::string& name, const std::string& content) const
    {
        std::FILE* file = std::fopen((mPath + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr) << name;
        std::fputs(content.c_str(), file);
        std::fclose(file);
    }

    // Writes the module file of `module`.
    void addModule(const std::string& module) const { write(module + ".obm", "obel-module " + module + "\n"); }

private:
    std::string mPath;
};

// Loads `modules` from a temporary directory of their files.
inline void LoadModules(std::initializer_list<const char*> modules)
{
    temp_dir dir;
    for (const char* m : modules)
        dir.addModule(m);
    const char* dirs[] = {dir.path().c_str()};
    error_record error;
    for (const char* m : modules)
        ASSERT_GE(ObelMldLoad(m, dirs, 1, 0, &error.record), 0) << m << ": " << error.str();
}

// An open record as the plate engine fills it for a 1280 x 720 frame.
inline kovprinc_open_params ValidOpenParams()
{
    kovprinc_open_params p{};
    p.setting_18 = KOVPRINC_SETTING_18;
    p.setting_1c = KOVPRINC_SETTING_1C;
    p.roi[0] = 0;
    p.roi[1] = 0;
    p.roi[2] = 1279;
    p.roi[3] = 719;
    p.setting_168 = KOVPRINC_SETTING_168;
    p.plate_width_max = 70;
    p.plate_width_min = 40;
    p.validity_min = 45;
    p.setting_1a0 = KOVPRINC_SETTING_1A0;
    p.log_settings = 0;
    return p;
}

inline obel_object_s* Open(const kovprinc_open_params& params, obel_error* error)
{
    return KovprincOpen_v2(nullptr, 0, KOVPRINC_OPEN_PARAMS_SIZE, KOVPRINC_OPEN_PARAMS_VERSION, &params, error);
}

// Looks operation (iface, method) up on `object`; null when there is none.
template <class Fn>
Fn Lookup(obel_object_s* object, uint16_t iface, uint16_t method, obel_binding* binding)
{
    const obel_opdesc desc = OBEL_OPDESC(iface, method);
    const obel_opstub* stub = ObelLookupoporstub(object, &desc, binding);
    return stub != nullptr ? reinterpret_cast<Fn>(stub->op) : nullptr;
}

// The calls the plate engine makes, each with its own lookup. A failed lookup
// answers -1000.
inline int64_t SetParam(obel_object_s* handle, uint32_t id, uint64_t value, obel_error* error)
{
    obel_binding binding{};
    auto op = Lookup<RaskprincSetparam_fn>(handle, RASKPRINC_IFACE, RASKPRINC_M_SETPARAM, &binding);
    return op != nullptr ? op(&binding, error, id, value) : -1000;
}

inline int64_t SetStrParam(obel_object_s* handle, uint32_t id, const char* text, uint32_t count, obel_error* error)
{
    obel_binding binding{};
    auto op = Lookup<RaskprincSetstrparam_fn>(handle, RASKPRINC_IFACE, RASKPRINC_M_SETSTRPARAM, &binding);
    return op != nullptr ? op(&binding, error, id, text, count) : -1000;
}

inline int64_t Apply(obel_object_s* handle, obel_error* error)
{
    obel_binding binding{};
    auto op = Lookup<RaskprincApplyparam_fn>(handle, RASKPRINC_IFACE, RASKPRINC_M_APPLYPARAM, &binding);
    return op != nullptr ? op(&binding, error) : -1000;
}

inline int64_t Release(obel_object_s* handle)
{
    obel_binding binding{};
    auto op = Lookup<ObelRelease_fn>(handle, OBEL_IFACE_OBJECT, OBEL_M_RELEASE, &binding);
    return op != nullptr ? op(&binding, nullptr, 0) : -1000;
}

template <class T>
uint64_t Address(T* fn)
{
    return reinterpret_cast<uint64_t>(fn);
}

} // namespace obel_testing
