// JSON lines and UTF-8: every line the program writes must be valid JSON in
// valid UTF-8, whatever texts the units hand over.
#include "event_lines.h"
#include "json_line.h"
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plenar_host_program {
namespace {

TEST(JsonLine, KeysKeepTheirOrderAndContainersAreSeparated)
{
    json_line line;
    // The largest uint64 must print exactly, which a detour through double would lose; keys appear
    // in the order they were written.
    line.field("type", "track").field("ts", std::uint64_t{18446744073709551615ull}).field("n", -3);
    line.key("alarms").beginArray().string("a").string("b").endArray();
    line.key("plates").beginArray().beginObject().field("id", 1).endObject().beginObject().endObject().endArray();
    // key() followed by null() writes an explicit null.
    line.field("final", true).key("x").null();
    EXPECT_EQ(line.finish(), R"({"type":"track","ts":18446744073709551615,"n":-3,"alarms":["a","b"],)"
                             R"("plates":[{"id":1},{}],"final":true,"x":null})");
}

TEST(JsonLine, FinishClosesWhatIsOpenAndAKeyWithoutValueBecomesNull)
{
    json_line line;
    line.key("a").beginArray().beginObject().key("b");
    // finish() closes the object, the array and the top object that are still open, and gives the
    // dangling key "b" a null.
    EXPECT_EQ(line.finish(), R"({"a":[{"b":null}]})");

    json_line mismatched;
    // endObject() while an array is innermost is ignored: the array stays open, takes the 1, and
    // finish() closes it.
    mismatched.key("a").beginArray().endObject().number(1);
    EXPECT_EQ(mismatched.finish(), R"({"a":[1]})");
}

TEST(JsonLine, RealsUseSevenDigitsAndNonFiniteBecomesNull)
{
    json_line line;
    // 0.95f is not exact in binary, yet printed with seven significant digits it comes out as
    // 0.95. The second argument sets the digit count, so 8.123456789 with 6 gives 8.12346.
    line.key("f").real(0.95f).key("t").real(97.5).key("nan").real(std::nan(""));
    line.key("inf").real(std::numeric_limits<double>::infinity()).key("d").real(8.123456789, 6);
    EXPECT_EQ(line.finish(), R"({"f":0.95,"t":97.5,"nan":null,"inf":null,"d":8.12346})");
}

TEST(JsonLine, TextsAreEscapedAndMadeValidUtf8)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\n\r\t", "\"\\n\\r\\t\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"Х123АВ77", "\"Х123АВ77\""},
        {"\xff", "\"\xEF\xBF\xBD\""},                // not a UTF-8 byte
        {"a\xC3", "\"a\xEF\xBF\xBD\""},              // truncated sequence
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""}, // overlong '/'
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // a surrogate
        {"\xF0\x9F\x9A\x97", "\"\xF0\x9F\x9A\x97\""},                   // U+1F697
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonQuoted(c.in), c.out) << c.in;
}

TEST(Utf8Text, WideTextsBecomeUtf8WithBadCodePointsReplaced)
{
    EXPECT_EQ(Utf8FromWide(nullptr), "");
    EXPECT_EQ(Utf8FromWide(L""), "");
    EXPECT_EQ(Utf8FromWide(L"B AB 1234"), "B AB 1234");
    EXPECT_EQ(Utf8FromWide(L"Х123АВ77"), "Х123АВ77");
    EXPECT_EQ(Utf8FromWide(L"\u00e9\u20ac\U0001F697"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x97");
    // 0xD800 is a surrogate, 0x110000 lies above the Unicode range and -1 converts to a value
    // above it; each gives one replacement, while the following "A" survives.
    const wchar_t bad[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1),
                           L'A', 0};
    EXPECT_EQ(Utf8FromWide(bad), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "A");
}

TEST(EventLines, StatisticsLinesAreEmbeddedOrKeptAsText)
{
    const std::uint64_t ts = 1700000000123456ull;
    // The text is one JSON object, so it is embedded under "line"; ts is in microseconds since the
    // epoch and is also written as an ISO time.
    EXPECT_EQ(StatsLine(R"({"type":"anpr","name":"cam","stat":{"queue":[5,1]}})", ts),
              R"({"type":"stats","ts":1700000000123456,"time":"2023-11-14T22:13:20.123456Z",)"
              R"("line":{"type":"anpr","name":"cam","stat":{"queue":[5,1]}}})");
    // Not one object: the text is kept, escaped.
    EXPECT_EQ(StatsLine("queue 5 \"x\"", ts),
              R"({"type":"stats","ts":1700000000123456,"time":"2023-11-14T22:13:20.123456Z","text":"queue 5 \"x\""})");
    // Two objects are not one, so no "line" key appears and the text is kept.
    EXPECT_EQ(StatsLine(R"({"a":1} {"b":2})", ts).find("\"line\""), std::string::npos);
    // An object over several lines is written compact: one line stays one line.
    const std::string folded = StatsLine("{\n  \"name\": \"cam\"\n}\n", ts);
    EXPECT_EQ(folded.find('\n'), std::string::npos);
    EXPECT_NE(folded.find(R"("line":{"name":"cam"})"), std::string::npos) << folded;
}

TEST(EventLines, TimesAndHeadings)
{
    // IsoTime always prints six fractional digits, so a single microsecond shows as .000001.
    EXPECT_EQ(IsoTime(0), "1970-01-01T00:00:00.000000Z");
    EXPECT_EQ(IsoTime(1700000000000001ull), "2023-11-14T22:13:20.000001Z");
    EXPECT_STREQ(HeadingName(11), "down");
    EXPECT_STREQ(HeadingName(12), "up");
    // 1 and 0 give different words; only 0 gives "unknown".
    EXPECT_STREQ(HeadingName(1), "none");
    EXPECT_STREQ(HeadingName(0), "unknown");
}

} // namespace
} // namespace plenar_host_program
