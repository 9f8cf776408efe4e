/*
 * Checks how queue_stats_provider turns its type, name and two queue counters into one JSON line
 * per collectStats call, handed to a collector through pushStats. The name is JSON-escaped in the
 * line, while getName keeps the raw text. The formatting step in stats_provider writes into a
 * buffer that starts at 128 bytes, grows once when a line needs more and keeps the larger size for
 * later lines. A failed format is logged and nothing is delivered. The tests also check which
 * interface names the provider answers to through Tarvo::like.
 */
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/queue_stats_provider.h"
#include "tarvo/support/plenar/stats_provider.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Tarvo::Support::queue_stats_provider;
using Tarvo::Support::kLOG_ERROR;
using Tarvo::Support::kLOG_INFO;

// Stores every pushed line in arrival order so that tests can compare whole sequences. Neither
// query returns an interface, and setup always succeeds.
class recording_collector final : public Tarvo::stats_collector_like {
public:
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }
    bool setupStatsCollector(Tarvo::stats_provider_like*) override { return true; }
    void pushStats(const char* text) override { lines.emplace_back(text); }

    std::vector<std::string> lines;
};

// Builds the expected line by plain concatenation with no escaping, so callers must pass the name
// already in its escaped JSON form.
std::string Line(const std::string& type, const std::string& jsonName, const std::string& queue)
{
    return "{\"type\":\"" + type + "\",\"name\":\"" + jsonName + "\",\"stat\":{\"queue\":[" + queue + "]}}";
}

TEST(QueueStatsProvider, LineOfEachUnitType)
{
    // Each type runs through the same steps. The first collect, made before any counter is set,
    // must already give 0,0.
    for (const char* type : {"anpr", "mmr", "sbr"}) {
        queue_stats_provider provider(type, "gate-3");
        recording_collector collector;
        provider.collectStats(collector);
        provider.setQueue(9, 1);
        provider.collectStats(collector);
        provider.addQueued();
        provider.addQueued(2);
        provider.addDropped();
        // setQueue(9, 1) followed by addQueued(), addQueued(2) and addDropped() gives 9+1+2 = 12
        // queued and 1+1 = 2 dropped, so the third line reads 12,2.
        provider.collectStats(collector);
        EXPECT_EQ(collector.lines, (std::vector<std::string>{Line(type, "gate-3", "0,0"), Line(type, "gate-3", "9,1"),
                                                             Line(type, "gate-3", "12,2")}));
    }
    queue_stats_provider provider("mmr", "x");
    // The largest 64-bit unsigned value must print in full, with no truncation or sign.
    provider.setQueue(18446744073709551615u, 0);
    recording_collector collector;
    provider.collectStats(collector);
    EXPECT_EQ(collector.lines.at(0), Line("mmr", "x", "18446744073709551615,0"));
}

TEST(QueueStatsProvider, OrdinaryNamesPrintByteForByte)
{
    for (const char* name : {"", "cam 1", "Einfahrt S\xc3\xbc" "d/2", "%s%n%zu", "a'b<c>&{}[]:,", "\x7f"}) {
        queue_stats_provider provider("anpr", name);
        recording_collector collector;
        provider.collectStats(collector);
        EXPECT_EQ(collector.lines.at(0), Line("anpr", name, "0,0"));
        // getName returns the name exactly as it was given, whatever the line shows.
        EXPECT_EQ(provider.getName(), name);
    }
}

// A name is free text from the configuration: quotes, backslashes and
// control characters must come out as JSON escapes, or the line is not JSON.
TEST(QueueStatsProvider, NameIsEscapedForJson)
{
    struct row {
        const char* name;
        const char* json;
    };
    const row rows[] = {
        {"a\"b", "a\\\"b"},
        {"c:\\cams\\", "c:\\\\cams\\\\"},
        {"x\ny\tz\r", "x\\ny\\tz\\r"},
        {"\b\f", "\\b\\f"},
        {"\x01-\x1f", "\\u0001-\\u001f"},
        {"\"},\"stat\":{", "\\\"},\\\"stat\\\":{"},
    };
    for (const auto& r : rows) {
        queue_stats_provider provider("sbr", r.name);
        recording_collector collector;
        provider.collectStats(collector);
        // The expected line embeds the escaped form from the row, while getName below must still
        // return the raw form.
        EXPECT_EQ(collector.lines.at(0), Line("sbr", r.json, "0,0")) << r.json;
        EXPECT_EQ(provider.getName(), r.name);
    }
}

TEST(QueueStatsProvider, NullNameAndTypeCountAsEmpty)
{
    // Null pointers for the type and the name give the same line as empty strings.
    queue_stats_provider provider(nullptr, nullptr);
    recording_collector collector;
    provider.collectStats(collector);
    EXPECT_EQ(collector.lines.at(0), Line("", "", "0,0"));
}

// The line without a name is 47 characters for "mmr"; the name fills the
// rest up to the length under test.
std::string NameForLineOf(std::size_t length)
{
    // The bare "mmr" line is 47 characters, so NameForLineOf(127) gives 80 'n's. The length must
    // be at least 47, because the unsigned subtraction would otherwise wrap.
    const std::size_t bare = Line("mmr", "", "0,0").size();
    return std::string(length - bare, 'n');
}

// A 127-character line plus its terminating null fills the 128-byte buffer exactly, so no
// "realloc" message may appear.
TEST(StatsProviderBuffer, LineOf127CharactersFitsTheFirstBuffer)
{
    plenar_testing::log_capture log;
    const std::string name = NameForLineOf(127);
    queue_stats_provider provider("mmr", name.c_str());
    recording_collector collector;
    provider.collectStats(collector);
    ASSERT_EQ(collector.lines.size(), 1u);
    EXPECT_EQ(collector.lines[0].size(), 127u);
    EXPECT_EQ(collector.lines[0], Line("mmr", name, "0,0"));
    EXPECT_EQ(log.countContaining("realloc"), 0u) << log.dump();
}

// A 128-character line needs 129 bytes once the terminator is counted, so the buffer grows once.
// The second collect reuses the grown buffer and adds no second "realloc".
TEST(StatsProviderBuffer, LineOf128CharactersGrowsTheBufferOnceTo129)
{
    plenar_testing::log_capture log;
    const std::string name = NameForLineOf(128);
    queue_stats_provider provider("mmr", name.c_str());
    recording_collector collector;
    provider.collectStats(collector);
    provider.collectStats(collector);
    EXPECT_EQ(collector.lines, (std::vector<std::string>(2, Line("mmr", name, "0,0"))));
    EXPECT_EQ(log.countContaining("realloc"), 1u) << log.dump();
    EXPECT_TRUE(log.has(kLOG_INFO, "printfCollector", "done: realloc (init-size:128, fini-size:129)")) << log.dump();
}

// The "anpr" line without a name is 48 characters, and adding 200 'u's makes it 248. The buffer
// therefore grows from 128 to 249, and the first line is already complete.
TEST(StatsProviderBuffer, LongNameIsRightOnTheFirstLineAndTheBufferIsKept)
{
    plenar_testing::log_capture log;
    const std::string name(200, 'u');
    queue_stats_provider provider("anpr", name.c_str());
    recording_collector collector;
    provider.collectStats(collector);
    const std::string expected = Line("anpr", name, "0,0");
    ASSERT_EQ(collector.lines, std::vector<std::string>{expected});
    const std::string grown = "done: realloc (init-size:128, fini-size:" + std::to_string(expected.size() + 1) + ")";
    EXPECT_TRUE(log.has(kLOG_INFO, "printfCollector", grown)) << log.dump();

    // Shorter and equally long lines reuse the grown buffer.
    provider.setQueue(1, 0);
    // The lines with 1,0 and then 0,0 are the same length as the first line, so the realloc count
    // must stay at one.
    provider.collectStats(collector);
    provider.setQueue(0, 0);
    provider.collectStats(collector);
    EXPECT_EQ(collector.lines.back(), expected);
    EXPECT_EQ(log.countContaining("realloc"), 1u) << log.dump();
}

// Escaping happens before the length is measured. If the raw name were measured, 40 or 41
// characters would fit easily and no growth would be logged.
TEST(StatsProviderBuffer, EscapedNameIsMeasuredAfterEscaping)
{
    plenar_testing::log_capture log;
    // 40 quotes become 80 characters: 47 + 80 = 127 still fits, one more does not.
    queue_stats_provider fits("mmr", std::string(40, '"').c_str());
    queue_stats_provider grows("mmr", (std::string(40, '"') + "x").c_str());
    recording_collector collector;
    fits.collectStats(collector);
    EXPECT_EQ(collector.lines.at(0).size(), 127u);
    EXPECT_EQ(log.countContaining("realloc"), 0u) << log.dump();
    grows.collectStats(collector);
    EXPECT_EQ(collector.lines.at(1).size(), 128u);
    EXPECT_TRUE(log.has(kLOG_INFO, "printfCollector", "done: realloc (init-size:128, fini-size:129)")) << log.dump();
}

// Exposes the formatting step for lines the unit providers never print.
class raw_provider final : public Tarvo::Support::stats_provider {
public:
    // Its own collectStats does nothing, so this test reaches only the printfCollector it exposes.
    raw_provider() : stats_provider("raw") {}
    void collectStats(Tarvo::stats_collector_like&) override {}
    using stats_provider::printfCollector;
};

TEST(StatsProviderBuffer, FormatFailureIsLoggedAndNothingIsDelivered)
{
    plenar_testing::log_capture log;
    raw_provider provider;
    recording_collector collector;
    // A wide character the C locale cannot convert makes the formatter fail.
    const wchar_t unconvertible[] = {static_cast<wchar_t>(0x20ac), 0};
    // snprintf reports -1 for the unconvertible wide character. printfCollector returns false,
    // pushes nothing and logs the answer at error level.
    EXPECT_FALSE(provider.printfCollector(collector, "%ls", unconvertible));
    EXPECT_TRUE(collector.lines.empty());
    EXPECT_TRUE(log.has(kLOG_ERROR, "printfCollector", "fail: snprintf (answer:-1)")) << log.dump();

    // A failed call leaves the provider able to format and deliver the next line.
    EXPECT_TRUE(provider.printfCollector(collector, "%s", "after"));
    EXPECT_EQ(collector.lines, std::vector<std::string>{"after"});
}

TEST(StatsProvider, AnswersStatsProviderLikeAndLike)
{
    queue_stats_provider provider("mmr", "m");
    Tarvo::like& asLike = provider;
    // Both "like" and "stats_provider_like" must give the same pointer, from queryLike and from
    // queryConstLike. Matching is exact, so null, a different case or another interface name all
    // give null.
    EXPECT_EQ(asLike.queryLike("stats_provider_like"), static_cast<Tarvo::stats_provider_like*>(&provider));
    EXPECT_EQ(asLike.queryLike("like"), asLike.queryLike("stats_provider_like"));
    EXPECT_EQ(asLike.queryConstLike("stats_provider_like"), asLike.queryLike("like"));
    for (const char* name : {static_cast<const char*>(nullptr), "Stats_provider_like", "stats_collector_like"}) {
        EXPECT_EQ(asLike.queryLike(name), nullptr);
        EXPECT_EQ(asLike.queryConstLike(name), nullptr);
    }
}

} // namespace
