// Number plate formats of the countries whose templates the recogniser
// knows ("ru", "de", ...): how a plate text is made up, which letters it
// may hold, and what the plate looks like (size, colours, the country band).
//
// A format pattern is a text of tokens: 'L' a letter of the format's
// alphabet, 'D' a digit, 'N' a digit other than 0, 'C' a district code of
// the format's list; any other character stands for itself (blank, '-').
// Russian plates carry Cyrillic letters that look like Latin ones; their
// text is Cyrillic (as the recogniser answers it) and their glyphs are
// drawn from the Latin twins.
//
// Constant tables; any thread.
#pragma once

#include "scene_random.h"

#include <span>
#include <string>
#include <string_view>

namespace plenar_scenes {

enum class plate_layout {
    eu, // a blue band at the left with the country code
    ru, // a region box at the right
    us, // a banner line above the text
};

struct plate_letter {
    const char* text;  // UTF-8, as the plate text holds it
    char glyph;        // what is drawn
};

struct plate_format {
    const char* name;                       // the template name: "de"
    std::span<const char* const> patterns;  // one is chosen per plate
    std::span<const plate_letter> letters;  // the alphabet of 'L'
    std::span<const char* const> districts; // the codes of 'C'
    plate_layout layout;
    double width_m, height_m;               // the plate's size
    unsigned char paper[3], ink[3];         // blue, green, red
    const char* band;                       // the country code or banner
};

struct plate_number {
    std::string text;  // UTF-8: "Х123АВ77"
    std::string glyphs; // ASCII, one per drawn character: "X123AB77"
};

// Every format, in a fixed order.
std::span<const plate_format> PlateFormats();
// The format of a template name, or null.
const plate_format* FindPlateFormat(std::string_view name);

// A plate number of `format`, drawn from `random`.
plate_number MakePlateNumber(const plate_format& format, scene_random& random);

// Whether `text` is a plate number of `format` (one of its patterns).
bool MatchesPlateFormat(const plate_format& format, std::string_view text);

} // namespace plenar_scenes
