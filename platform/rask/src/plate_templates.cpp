#include "plate_templates.h"

#include "rask/rask_control.h"

namespace rask_internal {

namespace {

// Four families: former-Soviet plates, European Union style plates, North
// American plates, and Asian plates with Latin letters.
constexpr plate_template kTemplates[] = {
    {"ru", "kov-cis", 643}, {"by", "kov-cis", 112}, {"kz", "kov-cis", 398}, {"ua", "kov-cis", 804},
    {"de", "kov-eu", 276},  {"fr", "kov-eu", 250},  {"pl", "kov-eu", 616},  {"it", "kov-eu", 380},
    {"nl", "kov-eu", 528},  {"us", "kov-na", 840},  {"ca", "kov-na", 124},  {"vn", "kov-asia", 704},
    {"my", "kov-asia", 458},
};

} // namespace

std::span<const plate_template> PlateTemplates() noexcept
{
    return kTemplates;
}

const plate_template* FindPlateTemplate(std::string_view name) noexcept
{
    for (const plate_template& t : kTemplates) {
        if (name == t.name)
            return &t;
    }
    return nullptr;
}

} // namespace rask_internal

extern "C" {

RASK_API uint32_t RaskControlTemplateCode(const char* name)
{
    const rask_internal::plate_template* t = name != nullptr ? rask_internal::FindPlateTemplate(name) : nullptr;
    return t != nullptr ? t->code() : 0;
}

} // extern "C"
