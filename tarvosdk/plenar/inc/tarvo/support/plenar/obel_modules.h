// Loading the recognition modules that a recogniser needs before it is
// opened.
//
// The recognisers (plate reading, make/model, seat-belt) are modules of the
// recognition library's runtime. A unit asks the runtime to load its module
// from the installation's module directory, "<root>/libexec/plenar/obel/
// modules/", where <root> is the value of TARVO_DIST_HOME or "/opt/tarvo/"
// when the variable is not set. The ANPR engine also loads the module of
// every plate template family its template text needs.
//
// Both calls log under the name "_T_load_obel_modules", keep no state and may
// run on any thread (each unit loads on the thread that creates its
// recogniser). Loading a module again asks the runtime again; nothing is ever
// unloaded.
#pragma once

#include <string>

namespace Tarvo::Support {

inline constexpr char KOV_MODULE_NAME[] = "kov"; // the plate module
inline constexpr char MMR_MODULE_NAME[] = "mmr"; // the make/model module
inline constexpr char SBR_MODULE_NAME[] = "sbr"; // the seat-belt module

// The make/model and seat-belt variant: loads `module` (MMR_MODULE_NAME or
// SBR_MODULE_NAME). It reports nothing to its caller, which opens its
// recogniser in any case; that open call fails when the module is missing.
void ObelModules__Load(const char* module) noexcept;

// The ANPR variant: loads KOV_MODULE_NAME and then, in list order, every
// module the module-listing library names for `templates`. Returns false at
// the first module that cannot be loaded (the ones loaded before it stay
// loaded), true when all are loaded.
bool ObelModules__LoadForTemplates(const std::string& templates) noexcept;

} // namespace Tarvo::Support
