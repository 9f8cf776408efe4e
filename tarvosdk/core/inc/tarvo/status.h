// Status codes shared by every component. The values are fixed: they reach
// the host through action results, failure notices and builder results.
#pragma once

namespace Tarvo {

constexpr int kS_OK = 0;
constexpr int kS_FAILED = 1;             // general failure of an action
constexpr int kS_BUSY = 2;               // a bounded queue was full; nothing was taken
constexpr int kS_UNSUPPORTED = 5;        // the object or format cannot do this
constexpr int kS_INVALID_PARAMS = 6;     // a parameter is missing or out of range
constexpr int kS_INVALID_OPERATION = 7;  // not valid in the object's current state
constexpr int kS_ALREADY = 8;            // already satisfied; appears in log text only

// The code's own name ("kS_BUSY"), or "kS_UNKNOWN" for a value outside the set.
const char* StatusName(int status) noexcept;

} // namespace Tarvo
