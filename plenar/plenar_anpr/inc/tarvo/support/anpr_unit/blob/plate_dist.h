// How alike one reading of a plate is to its track's final reading, 0..99:
// the best alignment of the two texts (2 per equal character, 1 where the
// track has '*' - an unread character - and the reading has another), scaled
// by the longer text, plus a bonus when the template codes agree, less one
// when the first or the last characters differ. 99 for the same text and
// template, 42 for the same text with another template; two empty texts
// give 0.
#pragma once

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

// Both texts zero-terminated; null counts as empty.
int PlateDist(const wchar_t* observed, std::uint32_t observedTemplate, const wchar_t* track,
              std::uint32_t trackTemplate) noexcept;

} // namespace Tarvo::Support::AnprUnit
