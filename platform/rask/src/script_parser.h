// Reading detection scripts written as JSON Lines (platform/rask/README.md,
// "Detection scripts"): one JSON object per line, whose "kind" says what it
// adds: a single plate, a vehicle driving a plate across the image, or the
// script's clock. Blank lines and lines starting with '#' are skipped.
//
// Scripts come from outside the library, so every line is checked in full:
// malformed JSON, unknown kinds and keys, missing or mistyped values and
// values out of range are refused with the line number and the reason, and
// nothing of a refused script is kept.
#pragma once

#include "plate_script.h"

#include <string>
#include <string_view>

namespace rask_internal {

// Parses `text` into `out` (a fresh script). `origin` names the text in
// messages ("/path/script.jsonl"). False with "<origin>:<line>: <reason>" in
// `error` on the first bad line.
bool ParseScript(std::string_view text, const std::string& origin, plate_script& out, std::string& error);

} // namespace rask_internal
