/*
 * Converts wide texts to UTF-8 and repairs byte texts into well-formed UTF-8, replacing whatever
 * cannot be encoded or decoded with kReplacement. AppendUtf8 is the only encoder. Utf8FromWide
 * feeds it each wide character. ValidUtf8 uses it only to write the replacement and copies every
 * sequence that SequenceLength accepts unchanged.
 */
#include "utf8_text.h"

namespace plenar_host_program {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed sequence starting at `at`, or 0. Follows the
// table of well-formed byte sequences: the second byte's range depends on
// the first so that overlong forms and surrogates are refused.
std::size_t SequenceLength(std::string_view s, std::size_t at)
{
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong two-byte forms; bytes 80 to BF
    // (a stray continuation) and F5 to FF fall to the else branch and give 0.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // E0 with a second byte below A0 would be an overlong three-byte form, and ED with one
        // above 9F would encode a surrogate; likewise F0 below 90 is overlong and F4 above 8F lies
        // beyond U+10FFFF.
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Checked before any later byte is read, so a sequence cut off by the end of the text is
    // refused instead of read past.
    if (at + length > s.size())
        return 0;
    const auto b1 = static_cast<unsigned char>(s[at + 1]);
    if (b1 < low || b1 > high)
        return 0;
    // Only the second byte has a narrowed range; the third and fourth just need to be continuation
    // bytes.
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(s[at + i])))
            return 0;
    }
    return length;
}

} // namespace

void AppendUtf8(std::string& out, char32_t code)
{
    // Example: 0xE9 takes the two-byte branch, giving 0xC0 | (0xE9 >> 6) = 0xC3 and then 0x80 |
    // 0x29 = 0xA9.
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = kReplacement;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Utf8FromWide(const wchar_t* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (; *text != L'\0'; ++text)
        AppendUtf8(out, static_cast<char32_t>(*text));
    return out;
}

std::string ValidUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = SequenceLength(bytes, at);
        // Skipping a single byte and retrying resynchronises the scan. For ED A0 80, ED is refused
        // because A0 exceeds its limit, then A0 and 80 are stray continuations, so three
        // replacements come out.
        if (length == 0) {
            AppendUtf8(out, kReplacement);
            ++at;
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

} // namespace plenar_host_program
