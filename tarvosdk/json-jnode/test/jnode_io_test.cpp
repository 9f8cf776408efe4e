/*
 * Tests the text, file and stream entry points that turn JSON text into jnode trees and back.
 * Parsing accepts comments and surrounding whitespace, and maps integral reals (2.0, 1e3, -0.0) to
 * int nodes. Syntax errors throw std::runtime_error with a fixed prefix and the parser's report,
 * while integral values beyond the signed 64-bit range throw a different exception. Output comes
 * in compact and pretty forms with keys in byte order. A missing file reads as an empty map, and a
 * failed stream read leaves its target unchanged.
 */
#include "tarvo/support/jnode_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Tarvo::Support::from_file;
using Tarvo::Support::from_string;
using Tarvo::Support::jnode;
using Tarvo::Support::jnode_map;
using Tarvo::Support::jnode_type;
using Tarvo::Support::jnode_vector;
using Tarvo::Support::to_string;
namespace J = Tarvo::Support;

// Every syntax-error message begins with this text, followed by the parser's report.
constexpr const char* kParsePrefix = "from_string(std::string_ aJsonString): ";

// Compact form, used to compare trees as text.
std::string compact(const jnode& node)
{
    return to_string(node, false);
}

// A scratch file removed with the fixture.
class scratch_file {
public:
    // mkstemp creates a uniquely named file, which is closed and then rewritten with `content` in
    // binary mode. EXPECT_GE lets the test continue and fail later if creation failed.
    explicit scratch_file(const std::string& content)
    {
        char name[] = "/tmp/jnode_io_test_XXXXXX";
        const int fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        ::close(fd);
        mPath = name;
        std::ofstream(mPath, std::ios::binary) << content;
    }
    // Removal is tied to the object's lifetime, so each test cleans up its own file.
    ~scratch_file() { std::remove(mPath.c_str()); }
    // Copies are deleted so only one object owns, and removes, the path.
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

TEST(JnodeText, ParsesEveryKindAsRoot)
{
    struct row {
        const char* text;
        jnode_type type;
        const char* compact;
    };
    // Integral reals become ints, and "-0.0" prints as 0. The int64 bounds parse exactly, and the
    // map row prints "a" before "b" whatever the input order.
    const row rows[] = {
        {"2.0", J::kJ_INT, "2"},
        {"1e3", J::kJ_INT, "1000"},
        {"-0.0", J::kJ_INT, "0"},
        {"2.5", J::kJ_DOUBLE, "2.5"},
        {"-1e-3", J::kJ_DOUBLE, "-0.001"},
        {"true", J::kJ_BOOL, "true"},
        {"false", J::kJ_BOOL, "false"},
        {"null", J::kJ_NULL, "null"},
        {"\"word\"", J::kJ_STRING, "\"word\""},
        {"9223372036854775807", J::kJ_INT, "9223372036854775807"},
        {"-9223372036854775808", J::kJ_INT, "-9223372036854775808"},
        {"[1, 2.5, \"a\", null, {}, []]", J::kJ_VECTOR, "[1,2.5,\"a\",null,{},[]]"},
        {"{\"b\": {\"y\": [true]}, \"a\": 1}", J::kJ_MAP, "{\"a\":1,\"b\":{\"y\":[true]}}"},
        {"  {}  ", J::kJ_MAP, "{}"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const jnode node = from_string(r.text);
        EXPECT_EQ(node.get_type(), r.type);
        EXPECT_EQ(compact(node), r.compact);
    }
    // Checks the stored values, not only the kinds.
    EXPECT_EQ(from_string("2.0").asIntRef(), 2);
    EXPECT_EQ(from_string("2.5").asDoubleRef(), 2.5);
}

TEST(JnodeText, StringBytesAreKept)
{
    EXPECT_EQ(from_string("\"caf\xc3\xa9\"").asStringRef(), "caf\xc3\xa9");
    EXPECT_EQ(from_string("\"caf\\u00e9\"").asStringRef(), "caf\xc3\xa9");
    // Escapes are decoded in keys as well as in values.
    EXPECT_EQ(from_string("{\"k\\\"ey\": \"a\\nb\"}").asMapRef().at("k\"ey").asStringRef(), "a\nb");
}

TEST(JnodeText, CommentsAreSkipped)
{
    // Line and block comments are accepted anywhere whitespace is.
    const jnode node = from_string("// leading line\n"
                                   "{ /* block */ \"a\": 1, // trailing\n"
                                   "  \"b\": [ /* inside */ 2 ]\n"
                                   "}\n");
    EXPECT_EQ(compact(node), "{\"a\":1,\"b\":[2]}");
}

TEST(JnodeText, SyntaxErrorsCarryPrefixAndParserReport)
{
    struct row {
        const char* text;
        const char* report;
    };
    const row rows[] = {
        {"", "* Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
        {"{", "* Line 1, Column 2\n  Missing '}' or object member name\n"},
        {"[1,", "* Line 1, Column 4\n  Syntax error: value, object or array expected.\n"},
        {"{\"a\" 1}", "* Line 1, Column 6\n  Missing ':' after object member name\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        try {
            from_string(r.text);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), std::string(kParsePrefix) + r.report);
        }
    }
}

// Integral values beyond the signed 64-bit range are the JSON library's logic
// error, not a syntax error.
TEST(JnodeText, IntegralValuesBeyondInt64Throw)
{
    struct row {
        const char* text;
        const char* fragment;
    };
    // 9223372036854775808 is one past the int64 maximum; 1e19 is an integral real beyond it.
    const row rows[] = {
        {"9223372036854775808", "LargestUInt out of Int64 range"},
        {"18446744073709551615", "LargestUInt out of Int64 range"},
        {"[1e19]", "double out of Int64 range"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        try {
            from_string(r.text);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error&) {
            // runtime_error is caught first, so a range failure reported as a syntax error fails
            // the row.
            ADD_FAILURE() << "reported as a syntax error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(r.fragment), std::string::npos) << e.what();
        }
    }
    // Beyond the integral range a real stays a double.
    EXPECT_EQ(from_string("1e20").get_type(), J::kJ_DOUBLE);
}

TEST(JnodeText, CompactAndPrettyForms)
{
    // 0.1 needs 17 significant digits to print exactly, and the double 2.0 prints as "2.0", unlike
    // the int 2.
    const jnode tree(jnode_map{
        {"b", jnode(jnode_vector{jnode(1), jnode(2)})},
        {"a", jnode(0.1)},
        {"c", jnode(2.0)},
        {"d", jnode(jnode_map{})},
    });
    EXPECT_EQ(to_string(tree, false), "{\"a\":0.10000000000000001,\"b\":[1,2],\"c\":2.0,\"d\":{}}");
    // The pretty form indents by three spaces, writes " : " between key and value, keeps short
    // arrays on one line and ends with a newline.
    EXPECT_EQ(to_string(tree, true), "{\n"
                                     "   \"a\" : 0.10000000000000001,\n"
                                     "   \"b\" : [ 1, 2 ],\n"
                                     "   \"c\" : 2.0,\n"
                                     "   \"d\" : {}\n"
                                     "}\n");
    EXPECT_EQ(to_string(jnode(), false), "null");
    EXPECT_EQ(to_string(jnode(), true), "null\n");
    EXPECT_EQ(to_string(jnode(jnode_map{}), false), "{}");
    EXPECT_EQ(to_string(jnode(jnode_vector{}), false), "[]");
    // Output order follows the keys, not the order of insertion.
    EXPECT_EQ(to_string(jnode(jnode_map{{"b", jnode(1)}, {"a", jnode(2)}}), false), "{\"a\":2,\"b\":1}");
    // Keys are ordered byte-wise: upper case before lower case.
    EXPECT_EQ(to_string(jnode(jnode_map{{"a", jnode(1)}, {"B", jnode(2)}}), false), "{\"B\":2,\"a\":1}");
}

TEST(JnodeText, MapAndVectorOverloadsMatchTheNodeForm)
{
    const jnode_map members{{"z", jnode("x")}, {"y", jnode(jnode_vector{jnode(true)})}};
    const jnode_vector items{jnode(1), jnode(members), jnode()};
    // The map and vector overloads must print exactly as the wrapping node does, in both forms.
    for (bool pretty : {false, true}) {
        EXPECT_EQ(to_string(members, pretty), to_string(jnode(members), pretty));
        EXPECT_EQ(to_string(items, pretty), to_string(jnode(items), pretty));
    }
    std::ostringstream out;
    // The stream operators write the compact form.
    out << jnode(items) << '|' << members << '|' << items;
    EXPECT_EQ(out.str(), "[1,{\"y\":[true],\"z\":\"x\"},null]|{\"y\":[true],\"z\":\"x\"}|"
                         "[1,{\"y\":[true],\"z\":\"x\"},null]");
}

TEST(JnodeText, RoundTripThroughBothForms)
{
    // Covers every kind, including empty containers nested inside others.
    const jnode tree = from_string(R"({"s":"t","i":-3,"d":0.5,"b":false,"n":null,"v":[[],{"k":[1,2]}],"m":{}})");
    for (bool pretty : {false, true}) {
        SCOPED_TRACE(pretty);
        // Comparing compact forms checks that both printed forms parse back to the same tree.
        EXPECT_EQ(compact(from_string(to_string(tree, pretty))), compact(tree));
    }
}

TEST(JnodeFile, MissingFileReadsAsEmptyMap)
{
    // A path that cannot be opened yields an empty map instead of an exception.
    const jnode node = from_file("/nonexistent/dir/jnode_config.json");
    EXPECT_EQ(node.get_type(), J::kJ_MAP);
    EXPECT_TRUE(node.asMapRef().empty());
}

TEST(JnodeFile, ReadsTheWholeFile)
{
    // File content may contain comments, like parsed text.
    scratch_file file("{\n  // settings\n  \"clip-limit\": 10.5,\n  \"grid-size\": [8, 8]\n}\n");
    EXPECT_EQ(compact(from_file(file.path())), "{\"clip-limit\":10.5,\"grid-size\":[8,8]}");
}

TEST(JnodeFile, SyntaxErrorPassesThrough)
{
    scratch_file file("{\"a\": ");
    try {
        from_file(file.path());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // rfind from position 0 checks that the message starts with the parse prefix.
        EXPECT_EQ(std::string(e.what()).rfind(kParsePrefix, 0), 0u) << e.what();
    }
}

TEST(JnodeStream, ReadsOneValueIntoTheTarget)
{
    // The stream read accepts a trailing comma and a comment, and replaces the string that
    // `target` held.
    std::istringstream in("// comment\n{\"a\": [1, 2],}");
    jnode target("old");
    in >> target;
    EXPECT_EQ(compact(target), "{\"a\":[1,2]}");
}

TEST(JnodeStream, FailureLeavesTargetUnchanged)
{
    // Truncated text, an integral value beyond int64, and empty input each fail.
    const char* texts[] = {"{\"a\": ", "[9223372036854775808]", ""};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        jnode target(jnode_vector{jnode("kept")});
        // Any exception type counts; the check that follows is that `target` keeps its earlier
        // tree.
        EXPECT_ANY_THROW(in >> target);
        EXPECT_EQ(compact(target), "[\"kept\"]");
    }
}

} // namespace
