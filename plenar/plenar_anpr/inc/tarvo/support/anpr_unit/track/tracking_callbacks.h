// The tracking callbacks that keep the observation lists of the adapter's
// user data (spec_udata) up to date. The recogniser calls them on its
// owner's thread while it processes or flushes an image:
//   - init: a new per-image result got its own user data; its reading is
//     recorded as one observation;
//   - fini: a result is discarded; nothing to do;
//   - superposition: result b is merged into track a; b's observations move
//     to a (into a's secondary list when their time spans overlap);
//   - bestframe: b shows track a better; a takes b's frame.
// Their shapes are rask/kov.h's rask_dynamic_*_fn. The user pointer and the
// error record are not used. Each returns 0, or -1 on a failure it logged;
// none throws. A result without user data has nothing to record and is
// passed over.
#pragma once

#include "rask/kov.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit::Tracking {

std::int64_t _T_do_dynamic_init(rask_result_info* r, void* user, obel_error* error) noexcept;
std::int64_t _T_do_dynamic_fini(rask_result_info* r, void* user, obel_error* error) noexcept;
std::int64_t _T_do_dynamic_superposition(rask_result_info* a, rask_result_info* b, void* user,
                                         obel_error* error) noexcept;
std::int64_t _T_do_dynamic_bestframe(rask_result_info* a, rask_result_info* b, void* user,
                                     obel_error* error) noexcept;

} // namespace Tarvo::Support::AnprUnit::Tracking
