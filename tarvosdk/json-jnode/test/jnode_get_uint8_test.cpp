/*
 * Table-driven tests of Jnode__GetUint8's node, key and index overloads, run as in the double
 * tests. Each row starts from a fresh log capture and an output preset to a sentinel. The row then
 * checks the result, the output and the one expected line. Only int nodes qualify, so an integral
 * double such as 3.0 is a wrong kind. The full range is [0,255]. The value is compared against the
 * bounds in its wide form before narrowing, so the logged actual value is the unnarrowed number.
 * As with doubles, a default covers only absence, and is returned without a range check.
 */
#include "tarvo/support/jnode_params.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>

namespace {

using Tarvo::Support::Jnode__GetUint8;
using Tarvo::Support::jnode;
using Tarvo::Support::jnode_map;
using Tarvo::Support::jnode_vector;

using u8 = unsigned char;
// Sentinel that no succeeding row expects, so a failed read that wrote its output would be caught.
constexpr u8 kUntouched = 42;

// Name expected on node-read lines and on "is absent" lines.
const char* const kPublic = "Jnode__GetUint8";
// Name expected on kind and range lines from key and index reads.
const char* const kInternal = "_T_jnode__get_uint8";

struct expected_line {
    const char* function;
    std::string message;
};

struct row {
    const char* what;
    std::function<bool(u8&)> call;
    bool result;
    // Kept as int; the u8 output is compared with it after promotion, so 255 and the sentinel
    // compare numerically.
    int out; // kUntouched when the output must not be written
    std::optional<expected_line> line; // at level 1; none: nothing logged
};

void runRows(const std::vector<row>& rows)
{
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        plenar_testing::log_capture log;
        u8 out = kUntouched;
        // Each call receives a u8 output that starts at kUntouched.
        EXPECT_EQ(r.call(out), r.result);
        EXPECT_EQ(out, r.out);
        if (!r.line) {
            EXPECT_TRUE(log.lines().empty()) << log.dump();
            continue;
        }
        // Exactly one logged line is allowed for a row that expects a line.
        EXPECT_EQ(log.lines().size(), 1u) << log.dump();
        EXPECT_TRUE(log.has(1, r.line->function, r.line->message)) << log.dump();
    }
}

// "three_d" is an integral double, so it has the wrong kind. "big" and "neg" lie one past each end
// of the full range, and "nine" and "twenty1" one past each end of [10,20]. "text" holds a digit
// string, which still has the wrong kind.
const jnode_map kMembers{
    {"three", jnode(3)},     {"three_d", jnode(3.0)}, {"big", jnode(256)}, {"neg", jnode(-1)},
    {"zero", jnode(0)},      {"full", jnode(255)},     {"text", jnode("7")}, {"ten", jnode(10)},
    {"twenty", jnode(20)},   {"nine", jnode(9)},       {"twenty1", jnode(21)},
};
// Index:             0         1            2           3           4
const jnode_vector kItems{jnode(1), jnode(2.0), jnode(300), jnode(-5), jnode(15)};

// Node reads print nothing after "#/" in their messages.
TEST(JnodeGetUint8, NodeOverloads)
{
    const jnode seven(7);
    const jnode zero(0);
    const jnode full(255);
    const jnode threeD(3.0);
    const jnode big(256);
    const jnode neg(-1);
    // 4294967296 + 5 = 4294967301, which is above 255, so the log reports 4294967301 and not the 5
    // left after truncating to 32 bits.
    const jnode wraps(4294967296L + 5); // would read 5 if narrowed before the check
    // The lowest long; its expected text, -9223372036854775808, holds where long is 64 bits. It
    // shows the minimum wide value is printed without overflow.
    const jnode lowest(LONG_MIN);
    const jnode nine(9);
    // The upper edge of [10,20]; the row reading it shows the max bound is inclusive.
    const jnode twenty(20);
    runRows({
        {"int", [&](u8& o) { return Jnode__GetUint8(&seven, o); }, true, 7, {}},
        {"full range 0", [&](u8& o) { return Jnode__GetUint8(&zero, o); }, true, 0, {}},
        {"full range 255", [&](u8& o) { return Jnode__GetUint8(&full, o); }, true, 255, {}},
        {"3.0 is the wrong kind", [&](u8& o) { return Jnode__GetUint8(&threeD, o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid type"}},
        {"256", [&](u8& o) { return Jnode__GetUint8(&big, o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid value (actual:256, max:255)"}},
        {"-1", [&](u8& o) { return Jnode__GetUint8(&neg, o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid value (actual:-1, min:0)"}},
        {"checked before narrowing", [&](u8& o) { return Jnode__GetUint8(&wraps, o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid value (actual:4294967301, max:255)"}},
        {"lowest int64", [&](u8& o) { return Jnode__GetUint8(&lowest, o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid value (actual:-9223372036854775808, min:0)"}},
        {"range takes edge", [&](u8& o) { return Jnode__GetUint8(&twenty, o, 10, 20); }, true, 20, {}},
        {"range, below", [&](u8& o) { return Jnode__GetUint8(&nine, o, 10, 20); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid value (actual:9, min:10)"}},
        {"range, above", [&](u8& o) { return Jnode__GetUint8(&big, o, 10, 20); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/ has invalid value (actual:256, max:20)"}},
    });
}

// Key reads: absence logs under the public name, and kind and range failures under the internal
// name. The default 200 lies outside [10,20] and is still returned.
TEST(JnodeGetUint8, KeyOverloads)
{
    // Shared fixture; every row reads the same constant map.
    const auto& m = kMembers;
    runRows({
        {"int", [&](u8& o) { return Jnode__GetUint8(m, "three", o); }, true, 3, {}},
        {"255", [&](u8& o) { return Jnode__GetUint8(m, "full", o); }, true, 255, {}},
        {"0", [&](u8& o) { return Jnode__GetUint8(m, "zero", o); }, true, 0, {}},
        {"absent", [&](u8& o) { return Jnode__GetUint8(m, "missing", o); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/missing is absent"}},
        {"3.0 is the wrong kind", [&](u8& o) { return Jnode__GetUint8(m, "three_d", o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/three_d has invalid type"}},
        {"string", [&](u8& o) { return Jnode__GetUint8(m, "text", o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/text has invalid type"}},
        {"256", [&](u8& o) { return Jnode__GetUint8(m, "big", o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/big has invalid value (actual:256, max:255)"}},
        {"-1", [&](u8& o) { return Jnode__GetUint8(m, "neg", o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/neg has invalid value (actual:-1, min:0)"}},
        {"[10,20] takes 10", [&](u8& o) { return Jnode__GetUint8(m, "ten", o, 10, 20); }, true, 10, {}},
        {"[10,20] takes 20", [&](u8& o) { return Jnode__GetUint8(m, "twenty", o, 10, 20); }, true, 20, {}},
        {"[10,20] refuses 9", [&](u8& o) { return Jnode__GetUint8(m, "nine", o, 10, 20); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/nine has invalid value (actual:9, min:10)"}},
        {"[10,20] refuses 21", [&](u8& o) { return Jnode__GetUint8(m, "twenty1", o, 10, 20); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/twenty1 has invalid value (actual:21, max:20)"}},
        {"range, absent", [&](u8& o) { return Jnode__GetUint8(m, "missing", o, 10, 20); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/missing is absent"}},
        {"default, absent", [&](u8& o) { return Jnode__GetUint8(m, "missing", o, 9); }, true, 9, {}},
        {"default, present", [&](u8& o) { return Jnode__GetUint8(m, "three", o, 9); }, true, 3, {}},
        {"default, wrong kind", [&](u8& o) { return Jnode__GetUint8(m, "three_d", o, 9); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/three_d has invalid type"}},
        {"default outside range is not checked",
         [&](u8& o) { return Jnode__GetUint8(m, "missing", o, 200, 10, 20); }, true, 200, {}},
        {"default, range, out of range", [&](u8& o) { return Jnode__GetUint8(m, "nine", o, 15, 10, 20); }, false,
         kUntouched, expected_line{kInternal, "fail: param #/nine has invalid value (actual:9, min:10)"}},
    });
}

// Index reads print the index after "#/". Index 5 is one past the five items, and index 7 is read
// from a separate three-element vector.
TEST(JnodeGetUint8, IndexOverloads)
{
    // Items: 0 holds 1, below [10,20]; 1 holds 2.0, a wrong kind; 2 holds 300; 3 holds -5; 4 holds
    // 15, inside [10,20].
    const auto& v = kItems;
    runRows({
        {"int", [&](u8& o) { return Jnode__GetUint8(v, 0, o); }, true, 1, {}},
        {"three elements, index 7", [&](u8& o) { return Jnode__GetUint8(jnode_vector(3, jnode(1)), 7, o); }, false,
         kUntouched, expected_line{kPublic, "fail: param #/7 is absent"}},
        {"2.0 is the wrong kind", [&](u8& o) { return Jnode__GetUint8(v, 1, o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/1 has invalid type"}},
        {"300", [&](u8& o) { return Jnode__GetUint8(v, 2, o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/2 has invalid value (actual:300, max:255)"}},
        {"-5", [&](u8& o) { return Jnode__GetUint8(v, 3, o); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/3 has invalid value (actual:-5, min:0)"}},
        {"range, inside", [&](u8& o) { return Jnode__GetUint8(v, 4, o, 10, 20); }, true, 15, {}},
        {"range, below", [&](u8& o) { return Jnode__GetUint8(v, 0, o, 10, 20); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/0 has invalid value (actual:1, min:10)"}},
        {"range, past the end", [&](u8& o) { return Jnode__GetUint8(v, 5, o, 10, 20); }, false, kUntouched,
         expected_line{kPublic, "fail: param #/5 is absent"}},
        {"default, past the end", [&](u8& o) { return Jnode__GetUint8(v, 5, o, 8); }, true, 8, {}},
        {"default, present", [&](u8& o) { return Jnode__GetUint8(v, 0, o, 8); }, true, 1, {}},
        {"default, wrong kind", [&](u8& o) { return Jnode__GetUint8(v, 1, o, 8); }, false, kUntouched,
         expected_line{kInternal, "fail: param #/1 has invalid type"}},
        {"default, range, past the end", [&](u8& o) { return Jnode__GetUint8(v, 5, o, 8, 10, 20); }, true, 8, {}},
        {"default, range, out of range", [&](u8& o) { return Jnode__GetUint8(v, 2, o, 15, 10, 20); }, false,
         kUntouched, expected_line{kInternal, "fail: param #/2 has invalid value (actual:300, max:20)"}},
    });
}

// A null key is refused by every key overload, defaults included, instead of
// throwing out of the reader.
TEST(JnodeGetUint8, NullKeyIsRefused)
{
    // The map is unused by the null-key path, but keeps the call forms identical to the other key
    // rows.
    const auto& m = kMembers;
    // All four null-key forms expect this one line; the default 5 never applies.
    const expected_line refused{kPublic, "fail: param #/(null) is absent"};
    runRows({
        {"plain", [&](u8& o) { return Jnode__GetUint8(m, nullptr, o); }, false, kUntouched, refused},
        {"range", [&](u8& o) { return Jnode__GetUint8(m, nullptr, o, 0, 10); }, false, kUntouched, refused},
        {"default", [&](u8& o) { return Jnode__GetUint8(m, nullptr, o, 5); }, false, kUntouched, refused},
        {"default, range", [&](u8& o) { return Jnode__GetUint8(m, nullptr, o, 5, 0, 10); }, false, kUntouched,
         refused},
    });
}

} // namespace
