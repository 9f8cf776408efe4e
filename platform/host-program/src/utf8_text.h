// UTF-8 for the program's output: the plug-ins hand out plate texts as wide
// (UTF-32 on this platform) strings and free texts as bytes of unknown
// encoding, while every line the program writes must be valid UTF-8 for a
// JSON reader to accept it. Invalid input is never dropped silently: each
// bad code point or byte becomes U+FFFD, so a reader still sees where it was.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plenar_host_program {

// Appends the UTF-8 form of `code`; a surrogate or a value above U+10FFFF
// appends U+FFFD.
void AppendUtf8(std::string& out, char32_t code);

// The UTF-8 form of a zero-terminated wide text; null gives "".
std::string Utf8FromWide(const wchar_t* text);

// `bytes` with every sequence that is not well-formed UTF-8 (stray
// continuation bytes, overlong forms, surrogates, truncated sequences)
// replaced by U+FFFD, one per offending byte.
std::string ValidUtf8(std::string_view bytes);

} // namespace plenar_host_program
