// MurlibModulesOf and MurlibStrlstDestroy: the template-family modules a
// template text needs, in the order of their first template in the text.
//
// The list is C memory (malloc'ed array of strdup'ed names) because the
// caller frees it through MurlibStrlstDestroy and may be built against
// another C++ runtime. An unknown template contributes no name here; the
// recogniser refuses it by name when the text is set (SETKOVI), where the
// caller has an error record to report it.
#include "fault_points.h"
#include "plate_templates.h"

#include "rask/murlib.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void FreeNames(char** names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

} // namespace

extern "C" {

RASK_API int64_t MurlibModulesOf(void* /*context*/, murlib_strlst* list, const char* templates, uint32_t /*flags*/)
{
    if (list == nullptr || templates == nullptr)
        return -1;
    // A list that still holds names would be leaked by refilling it.
    if (list->count != 0 || list->names != nullptr)
        return -1;
    if (rask_internal::ShouldFail("MurlibModulesOf"))
        return -1;

    std::vector<const char*> modules;
    try {
        rask_internal::ForEachTemplateName(templates, [&](std::string_view name) {
            const rask_internal::plate_template* t = rask_internal::FindPlateTemplate(name);
            if (t == nullptr)
                return;
            for (const char* m : modules) {
                if (std::strcmp(m, t->module) == 0)
                    return;
            }
            modules.push_back(t->module);
        });
    } catch (...) {
        return -1;
    }
    if (modules.empty())
        return 0;

    auto** names = static_cast<char**>(std::calloc(modules.size(), sizeof(char*)));
    if (names == nullptr)
        return -1;
    for (size_t i = 0; i < modules.size(); ++i) {
        names[i] = ::strdup(modules[i]);
        if (names[i] == nullptr) {
            FreeNames(names, i);
            return -1;
        }
    }
    list->names = names;
    list->count = modules.size();
    return static_cast<int64_t>(modules.size());
}

RASK_API void MurlibStrlstDestroy(murlib_strlst* list)
{
    if (list == nullptr)
        return;
    FreeNames(list->names, list->names != nullptr ? list->count : 0);
    list->names = nullptr;
    list->count = 0;
    list->reserved = 0;
}

} // extern "C"
