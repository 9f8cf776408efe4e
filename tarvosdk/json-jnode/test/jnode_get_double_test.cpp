/*
 * Table-driven tests of Jnode__GetDouble's node, key and index overloads, with and without a range
 * and a default. Each row's call runs against a fresh log capture, with the output preset to a
 * sentinel. The row then checks the result, the output and the single expected line: its function
 * name and its exact text. The rows show that node reads, and absent keys or indices, log under
 * the public name. Kind and range failures of key and index reads log under the internal name. A
 * default stands in only for an absent value, never for a wrong kind or a value out of range.
 */
#include "tarvo/support/jnode_params.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace {

using Tarvo::Support::Jnode__GetDouble;
using Tarvo::Support::jnode;
using Tarvo::Support::jnode_map;
using Tarvo::Support::jnode_vector;

// Sentinel output that no succeeding row expects, so a failed read that wrote its output would be
// caught.
constexpr double kUntouched = -123.25;
// Largest finite double; the full range accepts both it and its negation, but not infinity.
constexpr double kMax = std::numeric_limits<double>::max();

// Name expected on node-read lines and on "is absent" lines.
const char* const kPublic = "Jnode__GetDouble";
// Name expected on kind and range lines from key and index reads.
const char* const kInternal = "_T_jnode__get_double";

// One expected log line: the logging function's name and the exact message.
struct expected_line {
    const char* function;
    std::string message;
};

struct row {
    // Label passed to SCOPED_TRACE so a failure names its row.
    const char* what;
    // Receives the output to fill and returns the reader's result.
    std::function<bool(double&)> call;
    bool result;
    double out; // kUntouched when the output must not be written
    std::optional<expected_line> line; // at level 1; none: nothing logged
};

// Builds a range message with the same %f format the reader uses, so the infinity row follows
// snprintf's printing instead of hard-coding it.
std::string rangeText(const char* head, double actual, const char* bound, double limit)
{
    char text[1024];
    // The 1024-byte buffer truncates longer text silently; the heads used here are short.
    std::snprintf(text, sizeof text, "%s has invalid value (actual:%f, %s:%f)", head, actual, bound, limit);
    return text;
}

void runRows(const std::vector<row>& rows)
{
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A capture is created for each row, inside the loop.
        plenar_testing::log_capture log;
        // Reset before every call, so an untouched output compares equal to kUntouched.
        double out = kUntouched;
        EXPECT_EQ(r.call(out), r.result);
        // Exact comparison of doubles is sound because every expected value is exactly
        // representable.
        EXPECT_EQ(out, r.out);
        if (!r.line) {
            EXPECT_TRUE(log.lines().empty()) << log.dump();
            continue;
        }
        // Exactly one line is required, so an extra debug or error line fails the row.
        EXPECT_EQ(log.lines().size(), 1u) << log.dump();
        EXPECT_TRUE(log.has(1, r.line->function, r.line->message)) << log.dump();
    }
}

// Fixture members: "int3" checks that an int reads as a double, and "ten"/"twenty" are the edges
// of [10,20]. "low"/"high" lie half a unit outside those edges, "top" is kMax, and "none" is a
// null node.
const jnode_map kMembers{
    {"int3", jnode(3)},      {"half", jnode(0.5)},        {"text", jnode("x")},  {"flag", jnode(true)},
    {"list", jnode(jnode_vector{})}, {"ten", jnode(10)}, {"twenty", jnode(20.0)}, {"low", jnode(9.5)},
    {"high", jnode(20.5)},   {"top", jnode(kMax)},         {"none", jnode()},
};
// Index:              0          1            2            3           4           5
const jnode_vector kItems{jnode(3), jnode(-0.5), jnode("x"), jnode(9.5), jnode(20.5), jnode(10)};

// Node reads have no key, so their messages print nothing after "#/".
TEST(JnodeGetDouble, NodeOverloads)
{
    // An int node; reading it as a double succeeds and yields 3.0.
    const jnode three(3);
    const jnode half(2.5);
    const jnode text("x");
    const jnode nothing;
    const jnode top(kMax);
    const jnode bottom(-kMax);
    // Infinity passes the kind check but exceeds kMax, so it fails against the max bound.
    const jnode inf(std::numeric_limits<double>::infinity());
    // The 3.0 and 2.5 edge rows show that both bounds are inclusive.
    runRows({
        {"int read as double", [&](double& o) { return Jnode__GetDouble(&three, o); }, true, 3.0, {}},
        {"full range top", [&](double& o) { return Jnode__GetDouble(&top, o); }, true, kMax, {}},
        {"full range bottom", [&](double& o) { return Jnode__GetDouble(&bottom, o); }, true, -kMax, {}},
        {"infinity is past the full range", [&](double& o) { return Jnode__GetDouble(&inf, o); }, false, kUntouched,
         expected_line{kPublic, rangeText("fail: param #/", std::numeric_limits<double>::infinity(), "max", kMax)}},
        {"string", [&](double& o) { return Jnode__GetDouble(&text, o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid type"}},
        {"null", [&](double& o) { return Jnode__GetDouble(&nothing, o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid type"}},
        {"range edge min", [&](double& o) { return Jnode__GetDouble(&three, o, 3.0, 4.0); }, true, 3.0, {}},
        {"range edge max", [&](double& o) { return Jnode__GetDouble(&half, o, 0.0, 2.5); }, true, 2.5, {}},
        {"below min", [&](double& o) { return Jnode__GetDouble(&half, o, 2.75, 4.0); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid value (actual:2.500000, min:2.750000)"}},
        {"above max", [&](double& o) { return Jnode__GetDouble(&three, o, 0.0, 2.0); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid value (actual:3.000000, max:2.000000)"}},
    });
}

// Key reads: absence is logged under the public name, and kind and range failures under the
// internal name. The key must match exactly, so "Int3" is absent. The default 50 is returned
// unchecked even though it lies outside [10,20].
TEST(JnodeGetDouble, KeyOverloads)
{
    // Shared fixture; every row reads the same constant map.
    const auto& m = kMembers;
    runRows({
        {"int 3 becomes 3.0", [&](double& o) { return Jnode__GetDouble(m, "int3", o); }, true, 3.0, {}},
        {"double", [&](double& o) { return Jnode__GetDouble(m, "half", o); }, true, 0.5, {}},
        {"full range top", [&](double& o) { return Jnode__GetDouble(m, "top", o); }, true, kMax, {}},
        {"absent", [&](double& o) { return Jnode__GetDouble(m, "missing", o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/missing is absent"}},
        {"key matches exactly", [&](double& o) { return Jnode__GetDouble(m, "Int3", o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/Int3 is absent"}},
        {"string", [&](double& o) { return Jnode__GetDouble(m, "text", o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/text has invalid type"}},
        {"bool", [&](double& o) { return Jnode__GetDouble(m, "flag", o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/flag has invalid type"}},
        {"vector", [&](double& o) { return Jnode__GetDouble(m, "list", o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/list has invalid type"}},
        {"null", [&](double& o) { return Jnode__GetDouble(m, "none", o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/none has invalid type"}},
        {"[10,20] takes 10", [&](double& o) { return Jnode__GetDouble(m, "ten", o, 10.0, 20.0); }, true, 10.0, {}},
        {"[10,20] takes 20", [&](double& o) { return Jnode__GetDouble(m, "twenty", o, 10.0, 20.0); }, true, 20.0, {}},
        {"[10,20] refuses 9.5", [&](double& o) { return Jnode__GetDouble(m, "low", o, 10.0, 20.0); }, false,
         kUntouched, expected_line{kInternal, "fail: param #/low has invalid value (actual:9.500000, min:10.000000)"}},
        {"[10,20] refuses 20.5", [&](double& o) { return Jnode__GetDouble(m, "high", o, 10.0, 20.0); }, false,
         kUntouched, expected_line{kInternal, "fail: param #/high has invalid value (actual:20.500000, max:20.000000)"}},
        {"range, absent", [&](double& o) { return Jnode__GetDouble(m, "missing", o, 10.0, 20.0); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/missing is absent"}},
        {"default, absent", [&](double& o) { return Jnode__GetDouble(m, "missing", o, 5.0); }, true, 5.0, {}},
        {"default, present", [&](double& o) { return Jnode__GetDouble(m, "half", o, 5.0); }, true, 0.5, {}},
        {"default, wrong kind", [&](double& o) { return Jnode__GetDouble(m, "text", o, 5.0); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/text has invalid type"}},
        {"default outside range is not checked",
         [&](double& o) { return Jnode__GetDouble(m, "missing", o, 50.0, 10.0, 20.0); }, true, 50.0, {}},
        {"default, range, present in range",
         [&](double& o) { return Jnode__GetDouble(m, "ten", o, 15.0, 10.0, 20.0); }, true, 10.0, {}},
        {"default, range, present out of range",
         [&](double& o) { return Jnode__GetDouble(m, "high", o, 15.0, 10.0, 20.0); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/high has invalid value (actual:20.500000, max:20.000000)"}},
    });
}

// Index reads print the index in decimal after "#/". Index 6 is one past the end of the six items,
// and 99 falls back to the default.
TEST(JnodeGetDouble, IndexOverloads)
{
    // Items: 0 is an int, 1 a negative double, 2 a string, 3 and 4 just outside [10,20], 5 the
    // lower edge 10.
    const auto& v = kItems;
    runRows({
        {"int", [&](double& o) { return Jnode__GetDouble(v, 0, o); }, true, 3.0, {}},
        {"double", [&](double& o) { return Jnode__GetDouble(v, 1, o); }, true, -0.5, {}},
        {"past the end", [&](double& o) { return Jnode__GetDouble(v, 6, o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/6 is absent"}},
        {"string", [&](double& o) { return Jnode__GetDouble(v, 2, o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/2 has invalid type"}},
        {"range takes edge", [&](double& o) { return Jnode__GetDouble(v, 5, o, 10.0, 20.0); }, true, 10.0, {}},
        {"range, below", [&](double& o) { return Jnode__GetDouble(v, 3, o, 10.0, 20.0); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/3 has invalid value (actual:9.500000, min:10.000000)"}},
        {"range, above", [&](double& o) { return Jnode__GetDouble(v, 4, o, 10.0, 20.0); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/4 has invalid value (actual:20.500000, max:20.000000)"}},
        {"range, past the end", [&](double& o) { return Jnode__GetDouble(v, 7, o, 10.0, 20.0); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/7 is absent"}},
        {"default, past the end", [&](double& o) { return Jnode__GetDouble(v, 7, o, 5.0); }, true, 5.0, {}},
        {"default, present", [&](double& o) { return Jnode__GetDouble(v, 1, o, 5.0); }, true, -0.5, {}},
        {"default, wrong kind", [&](double& o) { return Jnode__GetDouble(v, 2, o, 5.0); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/2 has invalid type"}},
        {"default, range, past the end", [&](double& o) { return Jnode__GetDouble(v, 99, o, 5.0, 10.0, 20.0); },
         true, 5.0, {}},
        {"default, range, out of range", [&](double& o) { return Jnode__GetDouble(v, 3, o, 15.0, 10.0, 20.0); },
         false, kUntouched,
         expected_line{kInternal, "fail: param #/3 has invalid value (actual:9.500000, min:10.000000)"}},
    });
}

// A null key is refused by every key overload, defaults included, instead of
// throwing out of the reader.
TEST(JnodeGetDouble, NullKeyIsRefused)
{
    // The null-key rows need no members, but reuse the fixture so the map is non-empty.
    const auto& m = kMembers;
    // Every null-key form logs the same absent line under the public name, and the default never
    // applies.
    const expected_line refused{kPublic, "fail: param #/(null) is absent"};
    runRows({
        {"plain", [&](double& o) { return Jnode__GetDouble(m, nullptr, o); }, false, kUntouched, refused},
        {"range", [&](double& o) { return Jnode__GetDouble(m, nullptr, o, 0.0, 1.0); }, false, kUntouched, refused},
        {"default", [&](double& o) { return Jnode__GetDouble(m, nullptr, o, 5.0); }, false, kUntouched, refused},
        {"default, range", [&](double& o) { return Jnode__GetDouble(m, nullptr, o, 5.0, 0.0, 1.0); }, false,
         kUntouched, refused},
    });
}

} // namespace
