/*
 * Maps a status code to the name of its constant by scanning a fixed seven-entry table in order.
 */
#include "tarvo/status.h"

#include <array>
#include <utility>

namespace Tarvo {

namespace {

constexpr std::array<std::pair<int, const char*>, 7> kStatusNames{{
    {kS_OK, "kS_OK"},
    {kS_FAILED, "kS_FAILED"},
    {kS_BUSY, "kS_BUSY"},
    {kS_UNSUPPORTED, "kS_UNSUPPORTED"},
    {kS_INVALID_PARAMS, "kS_INVALID_PARAMS"},
    {kS_INVALID_OPERATION, "kS_INVALID_OPERATION"},
    {kS_ALREADY, "kS_ALREADY"},
}};

} // namespace

const char* StatusName(int status) noexcept
{
    for (const auto& [value, name] : kStatusNames) {
        if (value == status)
            return name;
    }
    // Any code not in the table, negative ones included, gets this fallback name.
    return "kS_UNKNOWN";
}

} // namespace Tarvo
