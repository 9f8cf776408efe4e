// The plate templates this library reads, and the template-family module
// that serves each one.
//
// A template names the plate layouts of one country; its code carries the
// ISO 3166 numeric country code in its top 12 bits (the low 20 bits are 0 for
// every template here). Templates of neighbouring plate styles share one
// family module, which must be loaded before a recogniser may use them. The
// table is fixed data; platform/rask/README.md lists it for users.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace rask_internal {

struct plate_template {
    const char* name;    // as written in the template text, e.g. "de"
    const char* module;  // family module, e.g. "kov-eu"
    uint16_t country;    // ISO 3166 numeric code
    uint32_t code() const noexcept { return static_cast<uint32_t>(country) << 20; }
};

std::span<const plate_template> PlateTemplates() noexcept;

// The template called `name` (exact, case-sensitive), or null.
const plate_template* FindPlateTemplate(std::string_view name) noexcept;

// Calls `each(name)` for every template name of a template text: names are
// separated by one or more blanks (space or tab); empty names are skipped.
template <class F>
void ForEachTemplateName(std::string_view text, F&& each)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = text.size();
        each(text.substr(start, end - start));
        pos = end;
    }
}

} // namespace rask_internal
