/*
 * Sets the code, formats the text only when a buffer with room exists, and returns the code
 * negated, so kErrRefused (3) yields -3.
 */
#include "error_text.h"

#include <cstdarg>
#include <cstdio>

namespace rask_internal {

int64_t SetError(obel_error* error, error_code code, const char* format, ...) noexcept
{
    if (error != nullptr) {
        error->code = code;
        if (error->text != nullptr && error->capacity != 0) {
            va_list args;
            va_start(args, format);
            // vsnprintf truncates to capacity - 1 bytes and always terminates.
            std::vsnprintf(error->text, error->capacity, format, args);
            va_end(args);
        }
    }
    return -static_cast<int64_t>(code);
}

} // namespace rask_internal
