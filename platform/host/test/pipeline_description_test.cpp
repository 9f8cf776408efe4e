/*
 * Tests ParsePipeline and LoadPipeline, which turn a pipeline description into units, links,
 * source settings, alarms, a stats period and outputs. The description is JSON that may carry
 * comments, and each unit, link and alarm remembers the line it starts on. Faults come out as
 * description_error, which carries the file, the line and the reason, with what() built as
 * "file:line: reason". The tests cover a full read, a table of single faults, line counting across
 * layouts, the order in which link faults are reported, the nesting bound, and loading from disk.
 */
#include "plenar_host/description_error.h"
#include "plenar_host/pipeline_description.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using plenar_host::description_error;
using plenar_host::ParsePipeline;

constexpr const char kFull[] = R"({
  // comments are allowed
  "units": [
    {"name": "cam", "bundle": "plenar_anpr", "type": "anpr", "conf": {"stream": {"wh": [64, 36]}}},
    {"name": "mm", "bundle": "/opt/x/plenar_mmr_bundle.so", "type": "mmr"},
    {"name": "mmr", "node": "mm", "type": "mmr~mmr", "conf": "{\"a\": 1}"}
  ],
  "links": [{"from": "cam", "to": "mmr"}],
  "source": {"width": 64, "height": 36, "format": "nv12", "fps": 12.5, "frames": 7,
             "start_ts": 5, "ts_step": 9, "at_end": "idle"},
  "alarms": [{"text": "gate", "at_ms": 250}, {"text": "now"}],
  "stats": {"period_ms": 100},
  "outputs": ["mmr", "mmr"]
})";

TEST(PipelineDescription, ReadsEveryPart)
{
    // The second argument becomes origin exactly as given. Nothing here reads a file.
    const auto d = ParsePipeline(kFull, "full.json");
    EXPECT_EQ(d.origin, "full.json");
    ASSERT_EQ(d.units.size(), 3u);
    EXPECT_EQ(d.units[0].name, "cam");
    EXPECT_EQ(d.units[0].bundle, "plenar_anpr");
    // An object conf is kept as compact JSON text, with the spaces of kFull gone.
    EXPECT_EQ(d.units[0].conf, R"({"stream":{"wh":[64,36]}})");
    EXPECT_EQ(d.units[0].line, 4);
    // A unit without "conf" gets the empty object text.
    EXPECT_EQ(d.units[1].conf, "{}");
    EXPECT_EQ(d.units[2].node, "mm");
    EXPECT_TRUE(d.units[2].bundle.empty());
    // A conf given as text is kept as written, spaces included, and is not re-serialised.
    EXPECT_EQ(d.units[2].conf, "{\"a\": 1}");
    ASSERT_EQ(d.links.size(), 1u);
    EXPECT_EQ(d.links[0].from, "cam");
    EXPECT_EQ(d.links[0].to, "mmr");
    EXPECT_EQ(d.source.width, 64);
    EXPECT_EQ(d.source.height, 36);
    EXPECT_EQ(d.source.kind, plenar_host::frame_kind::nv12);
    EXPECT_DOUBLE_EQ(d.source.fps, 12.5);
    EXPECT_EQ(d.source.frames, 7u);
    EXPECT_EQ(d.source.start_ts, 5u);
    EXPECT_EQ(d.source.ts_step, 9u);
    EXPECT_EQ(d.source.at_end, plenar_host::end_of_stream::idle);
    ASSERT_EQ(d.alarms.size(), 2u);
    // An alarm without "at_ms" falls to zero.
    EXPECT_EQ(d.alarms[0].at.count(), 250);
    EXPECT_EQ(d.alarms[1].at.count(), 0);
    EXPECT_EQ(d.stats_period.count(), 100);
    // The repeated "mmr" output is kept only once.
    EXPECT_EQ(d.outputs, std::vector<std::string>{"mmr"});
    EXPECT_NE(d.find("mm"), nullptr);
    EXPECT_EQ(d.find("nope"), nullptr);
}

TEST(PipelineDescription, RefusesFaultsWithTheLineAndTheReason)
{
    // One fault per row: the text to parse, the line expected in the error, and a piece that must
    // appear in the reason.
    struct row {
        const char* text;
        int line;
        const char* reason; // a part of the reason
    };
    const row rows[] = {
        {"", 1, "not valid JSON"},
        {"{\n\"units\": [\n}", 3, "not valid JSON"},
        {"[1]", 1, "must be an object"},
        {"{}", 1, "needs \"units\""},
        {"{\"units\": []}", 1, "at least one unit"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n \"extra\": 1}", 2, "unknown key \"extra\""},
        {"{\"units\": [\n{\"name\": \"a\", \"type\": \"t\"}]}", 2, "exactly one of \"bundle\" and \"node\""},
        {"{\"units\": [\n{\"name\": \"a\", \"bundle\": \"b\", \"node\": \"c\", \"type\": \"t\"}]}", 2, "exactly one of"},
        {"{\"units\": [\n{\"name\": \"a\", \"bundle\": \"b\"}]}", 2, "needs \"type\""},
        {"{\"units\": [\n{\"name\": 3, \"bundle\": \"b\", \"type\": \"t\"}]}", 2, "\"name\" of a unit must be a non-empty text"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"},\n{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}]}", 2, "used twice"},
        {"{\"units\": [\n{\"name\": \"a\", \"node\": \"b\", \"type\": \"t\"}]}", 2, "node \"b\" is not a unit described before"},
        {"{\"units\": [\n{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\", \"conf\": 3}]}", 2, "must be a text or an object"},
        {"{\"units\": [\n{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\", \"tpye\": \"x\"}]}", 2, "unknown key \"tpye\" in a unit"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"links\": [{\"from\": \"a\", \"to\": \"z\"}]}", 2, "unknown unit \"z\""},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"links\": [{\"from\": \"a\", \"to\": \"a\"}]}", 2, "closes a cycle"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}, {\"name\": \"c\", \"bundle\": \"b\", \"type\": \"t\"}],\n"
         "\"links\": [{\"from\": \"a\", \"to\": \"c\"},\n{\"from\": \"c\", \"to\": \"a\"}]}", 3, "closes a cycle"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}, {\"name\": \"c\", \"bundle\": \"b\", \"type\": \"t\"}],\n"
         "\"links\": [{\"from\": \"a\", \"to\": \"c\"},\n{\"from\": \"a\", \"to\": \"c\"}]}", 3, "given twice"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"source\": {\"width\": 0}}", 2, "\"width\" of \"source\" must be a whole number from 1 to 65535"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"source\": {\"height\": 70000}}", 2, "from 1 to 65535"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"source\": {\"frames\": -1}}", 2, "\"frames\" of \"source\""},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"source\": {\"format\": \"yuv\"}}", 2, "\"format\" of \"source\" must be one of"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"source\": {\"fps\": \"fast\"}}", 2, "\"fps\""},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"source\": {\"at_end\": \"stop\"}}", 2, "\"at_end\""},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"alarms\": [{\"at_ms\": 5}]}", 2, "an alarm needs \"text\""},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"alarms\": {}}", 2, "\"alarms\" must be an array"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"stats\": {\"period_ms\": 1.5}}", 2, "\"period_ms\""},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}],\n\"outputs\": [\"z\"]}", 2, "\"outputs\" must name described units"},
        {"{\"units\": [{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\"}], \"units\": []}", 1, "not valid JSON"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        try {
            ParsePipeline(r.text, "bad.json");
            // Reached only if parsing returned. Any exception other than description_error escapes
            // the loop and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const description_error& e) {
            EXPECT_EQ(e.file(), "bad.json");
            EXPECT_EQ(e.line(), r.line) << e.what();
            EXPECT_NE(e.reason().find(r.reason), std::string::npos) << e.what();
            // rfind with position 0 can only match at the start, so this checks that what() begins
            // with the file, the line and ": ".
            EXPECT_EQ(std::string(e.what()).rfind("bad.json:" + std::to_string(r.line) + ": ", 0), 0u) << e.what();
        }
    }
}

// Many elements, laid out every way a writer might: one per line, several on
// a line, split over lines, with comments, CRLF line ends and a byte-order
// mark. Each element's line is where its opening brace stands.
TEST(PipelineDescription, ElementsKnowTheirLines)
{
    // The mark is put before the text, and eol is used for every line break the generator writes.
    struct layout {
        const char* what;
        const char* mark;
        const char* eol;
    };
    for (const layout& l : {layout{"plain", "", "\n"}, layout{"crlf", "", "\r\n"},
                            layout{"byte-order mark", "\xEF\xBB\xBF", "\n"}}) {
        SCOPED_TRACE(l.what);
        std::string text = std::string(l.mark) + "{" + l.eol + "\"units\": [";
        int line = 2;
        std::vector<int> units, links, alarms;
        auto newline = [&] {
            text += l.eol;
            ++line;
        };
        for (int i = 0; i < 300; ++i) {
            if (i % 3 == 0)
                newline();
            if (i % 7 == 0) {
                text += "// unit " + std::to_string(i);
                newline();
            }
            // The comma goes before the element, so its opening brace stays on the line just
            // recorded, even when the previous element was split.
            text += i == 0 ? "" : ",";
            units.push_back(line);
            text += "{\"name\": \"u" + std::to_string(i) + "\",";
            if (i % 5 == 0)
                newline();
            text += "\"bundle\": \"b\", \"type\": \"t\"}";
        }
        text += "],";
        newline();
        text += "\"links\": [";
        for (int i = 1; i < 300; ++i) {
            if (i % 2 == 0)
                newline();
            links.push_back(line);
            text += std::string(i == 1 ? "" : ",") + "{\"from\": \"u" + std::to_string(i - 1) + "\", \"to\": \"u" +
                    std::to_string(i) + "\"}";
        }
        // This comment's line break is a bare "\n" even in the CRLF layout, so a lone LF inside a
        // block comment must also count as a line.
        text += "], /* alarms\n follow */";
        ++line; // the comment's own line break
        text += "\"alarms\": [";
        for (int i = 0; i < 300; ++i) {
            // Each alarm opens on a fresh line, one after another.
            newline();
            alarms.push_back(line);
            text += std::string(i == 0 ? "" : ",") + "{\"text\": \"a" + std::to_string(i) + "\", \"at_ms\": " +
                    std::to_string(i) + "}";
        }
        text += "]}";

        // 300 units, 299 links and 300 alarms must all parse, and each must report exactly the
        // line tracked above.
        const auto d = ParsePipeline(text, "many.json");
        ASSERT_EQ(d.units.size(), units.size());
        ASSERT_EQ(d.links.size(), links.size());
        ASSERT_EQ(d.alarms.size(), alarms.size());
        for (std::size_t i = 0; i < units.size(); ++i)
            EXPECT_EQ(d.units[i].line, units[i]) << "unit " << i;
        for (std::size_t i = 0; i < links.size(); ++i)
            EXPECT_EQ(d.links[i].line, links[i]) << "link " << i;
        for (std::size_t i = 0; i < alarms.size(); ++i)
            EXPECT_EQ(d.alarms[i].line, alarms[i]) << "alarm " << i;
    }
}

// Links are refused in text order, whatever the fault: a cycle closed early
// in a long chain is named before a later fault, and a fault before the
// cycle is named instead of it.
TEST(PipelineDescription, LinkFaultsComeInTextOrder)
{
    auto chain = [](int n, const std::string& extra) {
        std::string text = "{\"units\": [";
        for (int i = 0; i < n; ++i)
            text += std::string(i == 0 ? "" : ",") + "{\"name\": \"u" + std::to_string(i) + "\", \"bundle\": \"b\", \"type\": \"t\"}";
        text += "],\n\"links\": [";
        for (int i = 1; i < n; ++i)
            text += "{\"from\": \"u" + std::to_string(i - 1) + "\", \"to\": \"u" + std::to_string(i) + "\"},\n";
        return text + extra + "]}";
    };
    struct row {
        std::string text;
        int line;
        const char* reason;
    };
    const row rows[] = {
        // 50 links on lines 2..51, then the cycle on 52, then an unknown unit on 53
        {chain(51, "{\"from\": \"u50\", \"to\": \"u7\"},\n{\"from\": \"u1\", \"to\": \"zz\"}"), 52,
         "link from \"u50\" to \"u7\" closes a cycle"},
        {chain(51, "{\"from\": \"u1\", \"to\": \"zz\"},\n{\"from\": \"u50\", \"to\": \"u7\"}"), 52,
         "unknown unit \"zz\""},
        {chain(51, "{\"from\": \"u3\", \"to\": \"u40\"},\n{\"from\": \"u40\", \"to\": \"u3\"}"), 53,
         "link from \"u40\" to \"u3\" closes a cycle"},
        {chain(51, "{\"from\": \"u3\", \"to\": \"u4\"},\n{\"from\": \"u40\", \"to\": \"u3\"}"), 52,
         "link from \"u3\" to \"u4\" is given twice"},
    };
    // There is no SCOPED_TRACE here, so a failure shows only e.what(). The texts are too long to
    // be useful in a trace.
    for (const auto& r : rows) {
        try {
            ParsePipeline(r.text, "links.json");
            ADD_FAILURE() << "accepted";
        } catch (const description_error& e) {
            EXPECT_EQ(e.line(), r.line) << e.what();
            EXPECT_NE(e.reason().find(r.reason), std::string::npos) << e.what();
        }
    }
}

// Nesting is bounded with the place named, before the parser's own limit
// (which names neither file nor line) is met; brackets in texts and
// comments are not nesting.
TEST(PipelineDescription, DeepNestingIsRefusedAtItsLine)
{
    // The arrays open levels 5 and up: root, "units", the unit, its conf.
    auto nested = [](int levels) {
        return "{\"units\": [\n{\"name\": \"a\", \"bundle\": \"b\", \"type\": \"t\",\n \"conf\": {\"x\": " +
               std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']') +
               "}}]}";
    };
    // Worked number: four levels above plus 996 arrays make exactly 1000, the deepest text
    // accepted.
    EXPECT_NO_THROW(ParsePipeline(nested(996), "deep.json"));
    // 997 levels is the first refused. 5000 levels checks that the bound, with its file and line,
    // is met before any deeper limit.
    for (int levels : {997, 5000}) {
        try {
            ParsePipeline(nested(levels), "deep.json");
            ADD_FAILURE() << "accepted " << levels;
        } catch (const description_error& e) {
            EXPECT_EQ(std::string(e.what()), "deep.json:3: nested more than 1000 levels deep");
        }
    }
    // 3000 brackets placed inside a name text, a line comment and a block comment must not count
    // as nesting. The name must also come back whole.
    const std::string brackets(3000, '[');
    const auto d = ParsePipeline("{\"units\": [{\"name\": \"" + brackets +
                                     "\", \"bundle\": \"b\", \"type\": \"t\"}] // " + brackets + "\n /* " + brackets +
                                     " */}",
                                 "texts.json");
    EXPECT_EQ(d.units.at(0).name, brackets);
}

TEST(PipelineDescription, LoadsFilesAndNamesAnUnreadableOne)
{
    const std::string path = ::testing::TempDir() + "plenar_host_pipeline.json";
    {
        // The inner scope closes the stream, so the text is flushed to disk before it is loaded.
        std::ofstream out(path);
        out << kFull;
    }
    // For a loaded file, origin is the path it was read from.
    const auto d = plenar_host::LoadPipeline(path);
    EXPECT_EQ(d.origin, path);
    EXPECT_EQ(d.units.size(), 3u);
    // Removing the file makes the second load fail to read it.
    std::remove(path.c_str());

    try {
        plenar_host::LoadPipeline(path);
        ADD_FAILURE() << "read a removed file";
    } catch (const description_error& e) {
        EXPECT_EQ(e.file(), path);
        // An unreadable file has no line to name, so the line is zero.
        EXPECT_EQ(e.line(), 0);
        EXPECT_NE(e.reason().find("cannot read"), std::string::npos) << e.what();
    }
}

} // namespace
