// Plate formats: generated numbers follow their format, the format check
// tells real numbers from near misses, and every template the scenes use is
// one the recogniser stand-in knows.
#include "plate_formats.h"

#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <set>

namespace plenar_scenes {
namespace {

TEST(PlateFormats, CoverTheRequiredTemplates)
{
    for (const char* name : {"ru", "de", "fr", "pl", "nl", "us"})
        EXPECT_NE(FindPlateFormat(name), nullptr) << name;
}

TEST(PlateFormats, EveryTemplateIsKnownToTheRecogniser)
{
    // A code of 0 means the recogniser does not know the template name. Every format's name must
    // map to a non-zero code.
    for (const plate_format& f : PlateFormats())
        EXPECT_NE(RaskControlTemplateCode(f.name), 0u) << f.name;
}

TEST(PlateFormats, GeneratedNumbersMatchTheirFormatAndDiffer)
{
    for (const plate_format& f : PlateFormats()) {
        // Each format starts again from seed 42, so a failure can be repeated for that format on
        // its own.
        scene_random random(42);
        std::set<std::string> seen;
        for (int i = 0; i < 300; ++i) {
            const plate_number n = MakePlateNumber(f, random);
            ASSERT_TRUE(MatchesPlateFormat(f, n.text)) << f.name << ": " << n.text;
            seen.insert(n.text);
            // `text` may hold non-ASCII bytes, such as the Cyrillic letters of "ru". `glyphs` is
            // what is drawn, so it must stay in printable ASCII, 0x20 to 0x7e.
            for (const char g : n.glyphs)
                ASSERT_TRUE(g >= 0x20 && g < 0x7f) << f.name << ": glyphs must be drawable ASCII";
        }
        // More than 250 distinct numbers out of 300 draws shows that the generator spreads its
        // output, rather than merely not repeating its last value.
        EXPECT_GT(seen.size(), 250u) << f.name;
    }
}

TEST(PlateFormats, RussianNumbersAreCyrillicDrawnWithLatinTwins)
{
    scene_random random(7);
    const plate_number n = MakePlateNumber(*FindPlateFormat("ru"), random);
    // A Cyrillic letter takes two bytes in UTF-8 while its Latin twin in `glyphs` takes one. The
    // two strings therefore differ even when they look alike.
    EXPECT_NE(n.text, n.glyphs); // the letters differ in bytes
    // A number such as "Х123АВ77" has 8 characters, so at least 8 glyphs are drawn.
    EXPECT_GE(n.glyphs.size(), 8u);
}

struct format_case {
    const char* format;
    const char* text;
    bool matches;
};

class PlateFormatCheck : public testing::TestWithParam<format_case> {};

TEST_P(PlateFormatCheck, TellsNumbersFromNearMisses)
{
    const format_case& c = GetParam();
    EXPECT_EQ(MatchesPlateFormat(*FindPlateFormat(c.format), c.text), c.matches) << c.format << " " << c.text;
}

// Each false case differs from a nearby true one by a single detail: a missing character, a
// leading zero, a letter the format does not use, missing separators, Latin in place of Cyrillic,
// or an empty string. "it" is not in the required list, but it is dereferenced here, so it must
// exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlateFormatCheck,
    testing::Values(format_case{"ru", "Х123АВ77", true}, format_case{"ru", "А001ВС178", true},
                    format_case{"ru", "X123AB77", false}, // Latin letters are not a Russian number
                    format_case{"ru", "Х123АВ7", false}, format_case{"de", "B AB 1234", true},
                    format_case{"de", "HH F 12", true}, format_case{"de", "B AB 0123", false},
                    format_case{"de", "QQ A 12", false}, format_case{"fr", "AB-123-CD", true},
                    format_case{"fr", "AB-123-CO", false}, format_case{"fr", "AB123CD", false},
                    format_case{"pl", "WA 12345", true}, format_case{"pl", "KR 123AB", true},
                    format_case{"pl", "WA 02345", false}, format_case{"nl", "ZG-446-J", true},
                    format_case{"nl", "1-BDF-23", true}, format_case{"nl", "AG-446-J", false},
                    format_case{"us", "ABC 1234", true}, format_case{"us", "7ABC123", true},
                    format_case{"us", "ABC1234", false}, format_case{"it", "AB 123CD", true},
                    format_case{"de", "", false}));

} // namespace
} // namespace plenar_scenes
