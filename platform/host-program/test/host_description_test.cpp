// The program's "detections" key: taken out of the description before the
// host library reads the rest, with every other fault still at its line.
#include "host_description.h"

#include "plenar_host/description_error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plenar_host_program {
namespace {

// One unit that every description below carries, so each test can check that it still parses.
constexpr const char* kUnit = R"({"name": "cam", "bundle": "plenar_anpr", "type": "anpr"})";

// `before` must end with ", " and `after` must start with one for the result to be valid JSON; the
// "units" key always stands between them.
std::string Description(const std::string& before, const std::string& after = "")
{
    return "{" + before + "\"units\": [" + kUnit + "]" + after + "}";
}

TEST(HostDescription, DetectionsIsTakenOutWhereverItStands)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"first", Description("\"detections\": \"plates.jsonl\", ")},
        {"last", Description("", ", \"detections\": \"plates.jsonl\"")},
        {"between", Description("\"stats\": {}, \"detections\": \"plates.jsonl\", ")},
        {"with comments", Description("/* script */ \"detections\" /* : */ : // why\n \"plates.jsonl\" ,\n")},
        {"after a byte-order mark", "\xEF\xBB\xBF" + Description("\n\"detections\": \"plates.jsonl\", ")},
    };
    for (const auto& c : cases) {
        const host_description d = ParseHostDescription(c.text, "p.json", "/data");
        EXPECT_EQ(d.detections, "/data/plates.jsonl") << c.what;
        EXPECT_EQ(d.detections_line, 1 + static_cast<int>(std::count(c.text.begin(), c.text.begin() + static_cast<long>(c.text.find("\"plates")), '\n'))) << c.what;
        ASSERT_EQ(d.pipeline.units.size(), 1u) << c.what;
        EXPECT_EQ(d.pipeline.units[0].name, "cam");
    }
}

TEST(HostDescription, PathsResolveAgainstTheDescriptionsDirectory)
{
    const struct {
        const char* given;
        const char* directory;
        const char* resolved;
    } cases[] = {
        {"plates.jsonl", "/data/run", "/data/run/plates.jsonl"},
        {"../scripts/plates.jsonl", "/data/run", "/data/scripts/plates.jsonl"},
        {"/abs/plates.jsonl", "/data/run", "/abs/plates.jsonl"},
        {"plates.jsonl", "", "plates.jsonl"},
        {"a\\/b.jsonl", "d", "d/a/b.jsonl"},
    };
    // Relative paths are joined to the directory with "/" and ".." is resolved; an absolute path
    // is kept as it is, an empty directory leaves the path as given, and the JSON escape "\/" is
    // read as "/".
    for (const auto& c : cases) {
        const std::string text = Description(std::string("\"detections\": \"") + c.given + "\", ");
        EXPECT_EQ(ParseHostDescription(text, "p.json", c.directory).detections, c.resolved) << c.given;
    }
}

TEST(HostDescription, WithoutDetectionsNothingChanges)
{
    const host_description d = ParseHostDescription(Description(""), "p.json", "/data");
    EXPECT_EQ(d.detections, "");
    EXPECT_EQ(d.detections_line, 0);
    // A "detections" key inside a unit's configuration is the unit's.
    const std::string nested =
        R"({"units": [{"name": "cam", "bundle": "b", "type": "t", "conf": {"detections": "x"}}]})";
    const host_description n = ParseHostDescription(nested, "p.json", "/data");
    EXPECT_EQ(n.detections, "");
    // The unit keeps its own "detections" key, and its configuration is handed on compact, without
    // the spaces of the source text.
    EXPECT_EQ(n.pipeline.units[0].conf, R"({"detections":"x"})");
}

TEST(HostDescription, FaultsNameTheFileAndTheirOwnLine)
{
    const struct {
        const char* what;
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"not a text", "{\n\"detections\": 5,\n\"units\": []}", 2, "\"detections\" must be a non-empty text"},
        {"empty", "{\n\n\"detections\": \"\"}", 3, "\"detections\" must be a non-empty text"},
        {"an escape", "{\"detections\": \"a\\u0041\"}", 1, "\"detections\" must be a non-empty text"},
        {"twice", "{\"detections\": \"a\",\n\"detections\": \"b\"}", 2, "\"detections\" is given twice"},
        {"later fault keeps its line", "{\n\"detections\": \"a\",\n\"units\": [],\n\"colour\": 1}", 4,
         "unknown key \"colour\" in the description"},
        {"syntax after it", "{\"detections\": \"a\",\n\n\"units\": [}", 3, "not valid JSON"},
        {"syntax before it", "{\"units\": [},\n\"detections\": \"a\"}", 1, "not valid JSON"},
    };
    // Expected lines: a fault in the value is reported on the key's own line, a duplicate on its
    // second occurrence, and later faults on their line in the full text, so taking "detections"
    // out must not shift what follows. An escape in the value is refused with the same reason as a
    // number or an empty text.
    for (const auto& c : cases) {
        // Any other exception type escapes the test and fails it; a parse that throws nothing is
        // reported by ADD_FAILURE.
        try {
            ParseHostDescription(c.text, "p.json", "");
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const plenar_host::description_error& e) {
            EXPECT_EQ(e.file(), "p.json") << c.what;
            EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(HostDescription, AnUnreadableFileIsADescriptionError)
{
    try {
        LoadHostDescription("/nonexistent/p.json");
        ADD_FAILURE() << "loaded";
    } catch (const plenar_host::description_error& e) {
        EXPECT_EQ(e.file(), "/nonexistent/p.json");
        EXPECT_EQ(e.line(), 0);
        EXPECT_NE(e.reason().find("cannot read"), std::string::npos);
    }
}

} // namespace
} // namespace plenar_host_program
