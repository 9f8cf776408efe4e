// The set of recognition modules loaded into the process (ObelMldLoad).
//
// Modules are never unloaded by the library; only the control API forgets
// them, so that tests can start from an empty runtime. Any thread may ask.
#pragma once

#include <string_view>

namespace rask_internal {

// True when module `name` has been loaded.
bool IsModuleLoaded(std::string_view name) noexcept;

} // namespace rask_internal
