// The tracking callbacks of the plate engine adapter. Engine__Create
// registers them with the recogniser, which calls them on the adapter's
// thread while it processes or flushes: when a result is created (init),
// discarded (fini), merged into another one (superposition: b into a) or
// gives a track a better frame (bestframe: b's frame for a). The user
// pointer and the error record are not used. Each returns 0 on success.
#pragma once

#include "rask/kov.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

std::int64_t _T_do_dynamic_init(rask_result_info* r, void* user, obel_error* error);
std::int64_t _T_do_dynamic_fini(rask_result_info* r, void* user, obel_error* error);
std::int64_t _T_do_dynamic_superposition(rask_result_info* a, rask_result_info* b, void* user, obel_error* error);
std::int64_t _T_do_dynamic_bestframe(rask_result_info* a, rask_result_info* b, void* user, obel_error* error);

} // namespace Tarvo::Support::AnprUnit
