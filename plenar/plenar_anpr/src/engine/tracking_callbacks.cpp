// Placeholder bodies of the tracking callbacks: until the adapter keeps
// observation lists, every call is accepted (0) and nothing is touched, so
// the recogniser's tracking runs on unaffected.
#include "tarvo/support/anpr_unit/engine/tracking_callbacks.h"

namespace Tarvo::Support::AnprUnit {

std::int64_t _T_do_dynamic_init(rask_result_info*, void*, obel_error*)
{
    return 0;
}

std::int64_t _T_do_dynamic_fini(rask_result_info*, void*, obel_error*)
{
    return 0;
}

std::int64_t _T_do_dynamic_superposition(rask_result_info*, rask_result_info*, void*, obel_error*)
{
    return 0;
}

std::int64_t _T_do_dynamic_bestframe(rask_result_info*, rask_result_info*, void*, obel_error*)
{
    return 0;
}

} // namespace Tarvo::Support::AnprUnit
