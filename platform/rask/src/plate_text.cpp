/*
 * Turns a script's UTF-8 plate text into the fixed wide-character text of a detection record and
 * fills that record's per-character confidences. DecodeOne reads one code point at a time;
 * PlateTextFromUtf8 walks the string with it, refusing malformed sequences, control characters,
 * texts that are too long and empty texts, and writes the record only after the whole text has
 * passed. SetCharConfidences sizes its work by out.length, so it must run after the text is set.
 */
#include "plate_text.h"

#include <cmath>

namespace rask_internal {

namespace {

// Decodes one character at `pos`; returns its length in bytes, or 0 for a
// malformed, overlong or surrogate sequence.
size_t DecodeOne(std::string_view s, size_t pos, char32_t& out)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // Any `least` below the value rejects overlong forms: the bytes D0 96 give (0x10 << 6) |
        // 0x16 = 0x416, which is at least 0x80 and so is kept, while C0 80 decodes to 0 and is
        // refused.
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the string is refused before any byte past the end is
    // read.
    if (pos + length > s.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out = value;
    return length;
}

} // namespace

bool PlateTextFromUtf8(std::string_view utf8, plate_detection& out, std::string& error)
{
    plate_detection::text_type text{};
    size_t length = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0;
        const size_t used = DecodeOne(utf8, pos, c);
        if (used == 0) {
            error = "text is not valid UTF-8 (byte " + std::to_string(pos) + ")";
            return false;
        }
        // This refuses C0 controls, DEL and C1 controls (0x80..0x9F); error positions are byte
        // offsets, not character counts.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            error = "text holds a control character (byte " + std::to_string(pos) + ")";
            return false;
        }
        // The limit is checked before the store, so exactly kPlateTextMax characters pass and only
        // one more is refused.
        if (length == kPlateTextMax) {
            error = "text is longer than " + std::to_string(kPlateTextMax) + " characters";
            return false;
        }
        text[length++] = static_cast<wchar_t>(c);
        pos += used;
    }
    if (length == 0) {
        error = "text is empty";
        return false;
    }
    out.text = text;
    out.length = length;
    return true;
}

bool SetCharConfidences(plate_detection& out, const float* list, size_t count, float all, std::string& error)
{
    // The count is compared only for a list; with a null list, `all` fills every character.
    if (list != nullptr && count != out.length) {
        error = std::to_string(count) + " confidences for " + std::to_string(out.length) + " characters";
        return false;
    }
    for (size_t i = 0; i < out.length; ++i) {
        const float value = list != nullptr ? list[i] : all;
        // NaN fails isfinite. Confidences before the failing one are already stored in `out`.
        if (!std::isfinite(value) || value < 0.0f || value > 1.0f) {
            error = "confidence " + std::to_string(value) + " outside 0..1";
            return false;
        }
        out.confidence[i] = value;
    }
    return true;
}

} // namespace rask_internal
