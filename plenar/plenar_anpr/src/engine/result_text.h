// The text of a recogniser result, as the adapter hands it on in scenes and
// tracks: the record's 16 wide characters up to the first zero. A record
// whose text fills all 16 characters without a terminator gives those 16,
// never more.
#pragma once

#include "rask/kov.h"

#include <cwchar>
#include <string>

namespace Tarvo::Support::AnprUnit {

inline std::wstring _T_result_text(const rask_plate_info_spec& spec)
{
    const wchar_t* text = spec.text;
    std::size_t length = 0;
    while (length < RASK_RESULT_TEXT_LEN && text[length] != L'\0')
        ++length;
    return std::wstring(text, length);
}

} // namespace Tarvo::Support::AnprUnit
