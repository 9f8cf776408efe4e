// The recognition runtime's error record as every caller prepares it: header
// zeroed, capacity OBEL_ERROR_TEXT_SIZE, the text pointing at a buffer the
// caller owns, which starts as an empty text in case a failing call leaves
// none. Make one per call (or reset it); not copyable, as the record points
// into the object itself.
#pragma once

#include "rask/obel.h"

namespace Tarvo::Support {

struct obel_error_record {
    obel_error_record() noexcept : record{0, 0, sizeof text, text} { text[0] = '\0'; }
    obel_error_record(const obel_error_record&) = delete;
    obel_error_record& operator=(const obel_error_record&) = delete;

    obel_error* get() noexcept { return &record; }
    const char* message() const noexcept { return text; }

    char text[OBEL_ERROR_TEXT_SIZE];
    obel_error record;
};

} // namespace Tarvo::Support
