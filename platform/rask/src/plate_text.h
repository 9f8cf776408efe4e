// Plate texts and character confidences as scripts give them: UTF-8 texts
// (a plate may carry Cyrillic or other non-ASCII letters) turned into the
// wide characters of a result record, checked strictly because scripts come
// from outside the library.
#pragma once

#include "plate_detection.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rask_internal {

// Decodes `utf8` into `out.text`/`out.length`: 1..kPlateTextMax characters of
// well-formed UTF-8 without control characters. False with a reason in
// `error` otherwise (out untouched).
bool PlateTextFromUtf8(std::string_view utf8, plate_detection& out, std::string& error);

// Sets the confidence of every character of `out` (whose text is set): from
// `list` (`count` values, one per character) when `list` is not null, else
// `all` for each. Every value must lie within 0..1. False with a reason in
// `error` otherwise.
bool SetCharConfidences(plate_detection& out, const float* list, size_t count, float all, std::string& error);

} // namespace rask_internal
