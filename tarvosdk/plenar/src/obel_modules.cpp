/*
 * Provides the two module-loading entry points, each building a default obel_module_loader for one
 * call and forwarding to it.
 */
#include "tarvo/support/plenar/obel_modules.h"

#include "obel_module_loader.h"

namespace Tarvo::Support {

void ObelModules__Load(const char* module) noexcept
{
    obel_module_loader().loadUnitModule(module);
}

bool ObelModules__LoadForTemplates(const std::string& templates) noexcept
{
    return obel_module_loader().loadPlateModules(templates.c_str());
}

} // namespace Tarvo::Support
