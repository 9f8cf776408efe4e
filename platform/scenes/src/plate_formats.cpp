/*
 * Holds the constant table of plate formats and the two operations on it: making a random number
 * for a format and checking a text against one. A format's patterns, letters and districts are
 * spans over the arrays below, so each pattern token resolves through the same tables whether a
 * number is made or matched. MakePlateNumber walks one chosen pattern left to right, appending
 * each choice to both the UTF-8 text and the ASCII glyphs. MatchesPlateFormat tries each pattern
 * with a backtracking matcher that must use up the whole text.
 */
#include "plate_formats.h"

#include <cstring>

namespace plenar_scenes {

namespace {

// The Latin alphabet without I, O and Q; each entry's text and glyph are the same character, so
// such a plate's text and glyphs are identical.
constexpr plate_letter kLatin[] = {
    {"A", 'A'}, {"B", 'B'}, {"C", 'C'}, {"D", 'D'}, {"E", 'E'}, {"F", 'F'}, {"G", 'G'}, {"H", 'H'}, {"J", 'J'},
    {"K", 'K'}, {"L", 'L'}, {"M", 'M'}, {"N", 'N'}, {"P", 'P'}, {"R", 'R'}, {"S", 'S'}, {"T", 'T'}, {"U", 'U'},
    {"V", 'V'}, {"W", 'W'}, {"X", 'X'}, {"Y", 'Y'}, {"Z", 'Z'},
};
// French and Italian series leave out I, O and U (read as 1, 0 and V).
constexpr plate_letter kNoVowelLookalikes[] = {
    {"A", 'A'}, {"B", 'B'}, {"C", 'C'}, {"D", 'D'}, {"E", 'E'}, {"F", 'F'}, {"G", 'G'}, {"H", 'H'},
    {"J", 'J'}, {"K", 'K'}, {"L", 'L'}, {"M", 'M'}, {"N", 'N'}, {"P", 'P'}, {"R", 'R'}, {"S", 'S'},
    {"T", 'T'}, {"V", 'V'}, {"W", 'W'}, {"X", 'X'}, {"Y", 'Y'}, {"Z", 'Z'},
};
// Dutch series use consonants only.
constexpr plate_letter kDutch[] = {
    {"B", 'B'}, {"D", 'D'}, {"F", 'F'}, {"G", 'G'}, {"H", 'H'}, {"J", 'J'}, {"K", 'K'}, {"L", 'L'},
    {"N", 'N'}, {"P", 'P'}, {"R", 'R'}, {"S", 'S'}, {"T", 'T'}, {"V", 'V'}, {"X", 'X'}, {"Z", 'Z'},
};
// The twelve Cyrillic letters of Russian plates and their Latin twins.
constexpr plate_letter kCyrillic[] = {
    {"А", 'A'}, {"В", 'B'}, {"Е", 'E'}, {"К", 'K'}, {"М", 'M'}, {"Н", 'H'},
    {"О", 'O'}, {"Р", 'P'}, {"С", 'C'}, {"Т", 'T'}, {"У", 'Y'}, {"Х", 'X'},
};

// Each Russian pattern gives six series glyphs (a letter, three digits, two letters) followed by a
// two- or three-digit region; the painter splits the glyphs at six on that basis.
constexpr const char* kRuPatterns[] = {"LDDDLLDD", "LDDDLLNDD"};
constexpr const char* kDePatterns[] = {"C L NDDD", "C LL ND", "C LL NDD", "C L ND", "C LL NDDD"};
// Both "B" and "BN" appear here, which is why the 'C' match has to backtrack instead of keeping
// the first district that fits.
constexpr const char* kDeDistricts[] = {"B", "M", "HH", "K", "F", "S", "D", "HB", "DO", "KA", "BN", "LEV"};
constexpr const char* kFrPatterns[] = {"LL-DDD-LL"};
constexpr const char* kPlPatterns[] = {"C NDDDD", "C NDDLL"};
constexpr const char* kPlDistricts[] = {"WA", "WB", "KR", "PO", "GD", "WR", "LU", "SK", "EL", "ZS"};
constexpr const char* kNlPatterns[] = {"LL-DDD-L", "N-LLL-DD", "L-DDD-LL", "LL-DD-LL"};
constexpr const char* kItPatterns[] = {"LL DDDLL"};
constexpr const char* kUsPatterns[] = {"LLL DDDD", "NLLLDDD"};

// Fields in order: name, patterns, letters, districts, layout, width and height in metres, paper
// and ink in blue-green-red order, band. Formats with no 'C' token leave districts empty. Sizes
// become pixels at one per millimetre, so "de" is painted as a 520 by 110 picture.
constexpr plate_format kFormats[] = {
    {"ru", kRuPatterns, kCyrillic, {}, plate_layout::ru, 0.520, 0.112, {255, 255, 255}, {20, 20, 20}, "RUS"},
    {"de", kDePatterns, kLatin, kDeDistricts, plate_layout::eu, 0.520, 0.110, {250, 250, 250}, {15, 15, 15}, "D"},
    {"fr", kFrPatterns, kNoVowelLookalikes, {}, plate_layout::eu, 0.520, 0.110, {252, 252, 252}, {15, 15, 15}, "F"},
    {"pl", kPlPatterns, kLatin, kPlDistricts, plate_layout::eu, 0.520, 0.114, {250, 250, 250}, {15, 15, 15}, "PL"},
    {"nl", kNlPatterns, kDutch, {}, plate_layout::eu, 0.520, 0.110, {20, 200, 250}, {10, 10, 10}, "NL"},
    {"it", kItPatterns, kNoVowelLookalikes, {}, plate_layout::eu, 0.520, 0.110, {250, 250, 250}, {15, 15, 15}, "I"},
    {"us", kUsPatterns, kLatin, {}, plate_layout::us, 0.305, 0.152, {245, 245, 240}, {110, 40, 20}, "USA"},
};

bool IsDigit(char c, bool nonZero)
{
    // With nonZero the range starts at '1', which is how the 'N' token keeps a zero out.
    return c >= (nonZero ? '1' : '0') && c <= '9';
}

// Matches `pattern` at the start of `text`, and the rest after it.
bool MatchFrom(const plate_format& format, std::string_view pattern, std::string_view text)
{
    // An exhausted pattern succeeds only when no text is left, so a text with trailing characters
    // never matches.
    if (pattern.empty())
        return text.empty();
    const char token = pattern.front();
    const std::string_view restPattern = pattern.substr(1);
    switch (token) {
    case 'L':
        // A letter may be several bytes (each Cyrillic one is two in UTF-8), so the text advances
        // by the entry's own length; every letter that is a prefix is tried in turn.
        for (const plate_letter& letter : format.letters) {
            const std::string_view l(letter.text);
            if (text.starts_with(l) && MatchFrom(format, restPattern, text.substr(l.size())))
                return true;
        }
        return false;
    case 'C':
        // Example with "C LL ND" and "BN AB 1": district "B" matches first, the blank then meets
        // 'N' and fails, so the loop goes on to "BN" and the rest matches.
        for (const char* district : format.districts) {
            const std::string_view d(district);
            if (text.starts_with(d) && MatchFrom(format, restPattern, text.substr(d.size())))
                return true;
        }
        return false;
    case 'D':
    case 'N':
        // Digits and literal characters consume one byte each.
        return !text.empty() && IsDigit(text.front(), token == 'N') && MatchFrom(format, restPattern, text.substr(1));
    default:
        return !text.empty() && text.front() == token && MatchFrom(format, restPattern, text.substr(1));
    }
}

} // namespace

std::span<const plate_format> PlateFormats()
{
    return kFormats;
}

const plate_format* FindPlateFormat(std::string_view name)
{
    for (const plate_format& f : kFormats) {
        if (name == f.name)
            return &f;
    }
    return nullptr;
}

plate_number MakePlateNumber(const plate_format& format, scene_random& random)
{
    plate_number number;
    const std::string_view pattern = random.pick(format.patterns);
    for (const char token : pattern) {
        switch (token) {
        case 'L': {
            const plate_letter& letter = random.pick(format.letters);
            number.text += letter.text;
            number.glyphs += letter.glyph;
            break;
        }
        case 'C': {
            const char* district = random.pick(format.districts);
            number.text += district;
            // District codes are ASCII, so they go into text and glyphs unchanged.
            number.glyphs += district;
            break;
        }
        case 'D':
        case 'N': {
            // 'N' offsets from '1' and 'D' from '0', the same split IsDigit makes, so a generated
            // number matches the pattern it came from.
            const char digit = static_cast<char>((token == 'N' ? '1' + random.below(9) : '0' + random.below(10)));
            number.text += digit;
            number.glyphs += digit;
            break;
        }
        default:
            number.text += token;
            number.glyphs += token;
        }
    }
    return number;
}

bool MatchesPlateFormat(const plate_format& format, std::string_view text)
{
    // Patterns are tried in table order, stopping at the first that matches the whole text.
    for (const char* pattern : format.patterns) {
        if (MatchFrom(format, pattern, text))
            return true;
    }
    return false;
}

} // namespace plenar_scenes
