// Writing a failure into a caller's obel_error record (rask/obel.h).
//
// The record and its text buffer belong to the caller; the library only
// writes at most `capacity` bytes, terminator included, and never keeps the
// pointer. A null record, or one without a buffer, is skipped, so every call
// can report unconditionally. Successful calls leave the record alone.
#pragma once

#include "rask/obel.h"

#include <cstdint>

namespace rask_internal {

// Failure codes the library leaves in obel_error::code.
enum error_code : int64_t {
    kErrInvalidArgument = 1, // a null or malformed argument
    kErrNotFound = 2,        // no such module, object or operation
    kErrRefused = 3,         // a value outside what the call accepts
    kErrInjected = 4,        // a fault point fired (rask/rask_control.h)
    kErrState = 5,           // the call does not fit the object's state
    kErrNoMemory = 6,
};

// Formats the text into `error` and sets its code. Returns -code, so a
// failing call can end with `return SetError(...)`.
int64_t SetError(obel_error* error, error_code code, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

} // namespace rask_internal
