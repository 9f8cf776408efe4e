/*
 * Tests the JSON node type: its fixed kind codes, what each constructor stores, the kind checks of
 * the accessors, deep copying, moving, and assignment across every pair of kinds, including
 * assigning a node's own child to it. Nodes are checked by printing them compactly with
 * to_string(node, false) and comparing against literal JSON. sampleNodes supplies one node of each
 * of the seven kinds, and several tests loop over it, once or as every ordered pair.
 */
#include "tarvo/support/jnode.h"
#include "tarvo/support/jnode_io.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tarvo::Support::jnode;
using Tarvo::Support::jnode_map;
using Tarvo::Support::jnode_type;
using Tarvo::Support::jnode_vector;
using Tarvo::Support::to_string;
namespace J = Tarvo::Support;

// The false asks to_string for output without whitespace, so expected texts such as "[1,2]" can be
// written exactly.
std::string compact(const jnode& node)
{
    return to_string(node, false);
}

// One node of every kind, each with a payload that is easy to tell apart.
std::vector<jnode> sampleNodes()
{
    return {
        jnode(true),
        jnode(-7),
        jnode(2.5),
        jnode(jnode_map{{"k", jnode(1)}, {"s", jnode("v")}}),
        jnode(jnode_vector{jnode(1), jnode("two"), jnode()}),
        jnode("text"),
        jnode(),
    };
}

// These numbers are checked literally, so renumbering jnode_type breaks these checks.
TEST(Jnode, KindCodesAreFixed)
{
    EXPECT_EQ(J::kJ_BOOL, 0);
    EXPECT_EQ(J::kJ_INT, 1);
    EXPECT_EQ(J::kJ_DOUBLE, 2);
    EXPECT_EQ(J::kJ_MAP, 3);
    EXPECT_EQ(J::kJ_VECTOR, 4);
    EXPECT_EQ(J::kJ_STRING, 5);
    EXPECT_EQ(J::kJ_NULL, 6);
    // The kind must fit in one byte.
    static_assert(sizeof(jnode_type) == 1);
}

TEST(Jnode, ConstructorsSetKindAndPayload)
{
    const std::string text = "abc";
    std::string movable = "moved";
    const jnode_vector items{jnode(1), jnode(2)};
    const jnode_map members{{"b", jnode(false)}, {"a", jnode(nullptr)}};

    struct row {
        const char* what;
        jnode node;
        jnode_type type;
        const char* json;
    };
    // Map output is ordered by key, so "a" comes before "b" even though the members were given in
    // the order b, a. The LONG_MIN row expects the 64-bit minimum, so it assumes a 64-bit long.
    const row rows[] = {
        {"default", jnode(), J::kJ_NULL, "null"},
        {"nullptr", jnode(nullptr), J::kJ_NULL, "null"},
        {"bool", jnode(true), J::kJ_BOOL, "true"},
        {"int", jnode(-5), J::kJ_INT, "-5"},
        {"unsigned int", jnode(4294967295u), J::kJ_INT, "4294967295"},
        {"long", jnode(LONG_MIN), J::kJ_INT, "-9223372036854775808"},
        {"unsigned long", jnode(42ul), J::kJ_INT, "42"},
        {"unsigned short", jnode(static_cast<unsigned short>(65535)), J::kJ_INT, "65535"},
        {"double", jnode(0.5), J::kJ_DOUBLE, "0.5"},
        {"C string", jnode("x\"y"), J::kJ_STRING, "\"x\\\"y\""},
        {"string", jnode(text), J::kJ_STRING, "\"abc\""},
        {"string rvalue", jnode(std::move(movable)), J::kJ_STRING, "\"moved\""},
        {"vector", jnode(items), J::kJ_VECTOR, "[1,2]"},
        {"vector rvalue", jnode(jnode_vector{jnode(3)}), J::kJ_VECTOR, "[3]"},
        {"map", jnode(members), J::kJ_MAP, "{\"a\":null,\"b\":false}"},
        {"map rvalue", jnode(jnode_map{{"z", jnode(1)}}), J::kJ_MAP, "{\"z\":1}"},
    };
    // SCOPED_TRACE adds the row's name to any failure reported inside the loop.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.node.get_type(), r.type);
        EXPECT_EQ(compact(r.node), r.json);
    }
    // The copied containers are the caller's still.
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(members.size(), 2u);
}

// Every integral argument becomes one signed 64-bit value: signed types are sign-extended and
// unsigned types keep their bits. ULONG_MAX therefore reads back as -1 and 1ul << 63 as INT64_MIN.
TEST(Jnode, IntegralArgumentsWidenToOneSigned64BitKind)
{
    EXPECT_EQ(jnode(-1).asIntRef(), -1);                              // sign-extended
    EXPECT_EQ(jnode(0xFFFFFFFFu).asIntRef(), 4294967295);            // zero-extended
    EXPECT_EQ(jnode(static_cast<unsigned short>(0xFFFF)).asIntRef(), 65535);
    EXPECT_EQ(jnode(ULONG_MAX).asIntRef(), -1);                       // bit pattern
    EXPECT_EQ(jnode(1ul << 63).asIntRef(), INT64_MIN);
    EXPECT_EQ(jnode(LONG_MAX).asIntRef(), INT64_MAX);
}

TEST(Jnode, NullCStringThrowsLogicError)
{
    const char* nothing = nullptr;
    // A null const char* throws std::logic_error. This is unlike jnode(nullptr), which selects the
    // nullptr overload and makes a node of the null kind.
    EXPECT_THROW(jnode{nothing}, std::logic_error);
}

// Every accessor against every kind: the matching kind answers, any other
// throws the accessor's own text and leaves the node as it was.
TEST(Jnode, AccessorsCheckKind)
{
    // Each accessor is tried in both its mutable and its const overload, each wrapped in a
    // std::function.
    struct row {
        const char* text;
        jnode_type type;
        std::function<void(jnode&)> mutableCall;
        std::function<void(const jnode&)> constCall;
    };
    const row rows[] = {
        {"variant::asBoolRef(): wrong type", J::kJ_BOOL, [](jnode& n) { n.asBoolRef(); },
         [](const jnode& n) { n.asBoolRef(); }},
        {"variant::asIntRef(): wrong type", J::kJ_INT, [](jnode& n) { n.asIntRef(); },
         [](const jnode& n) { n.asIntRef(); }},
        {"variant::asDoubleRef(): wrong type", J::kJ_DOUBLE, [](jnode& n) { n.asDoubleRef(); },
         [](const jnode& n) { n.asDoubleRef(); }},
        {"variant::asMapRef(): wrong type", J::kJ_MAP, [](jnode& n) { n.asMapRef(); },
         [](const jnode& n) { n.asMapRef(); }},
        {"variant::asVectorRef(): wrong type", J::kJ_VECTOR, [](jnode& n) { n.asVectorRef(); },
         [](const jnode& n) { n.asVectorRef(); }},
        {"variant::asStringRef(): wrong type", J::kJ_STRING, [](jnode& n) { n.asStringRef(); },
         [](const jnode& n) { n.asStringRef(); }},
    };
    for (const auto& r : rows) {
        // Taking each sample by value gives the mutable overload a non-const node to work on.
        for (auto node : sampleNodes()) {
            SCOPED_TRACE(std::string(r.text) + " on " + compact(node));
            // The text taken before the calls lets the check after the loop confirm that a failed
            // accessor left the payload unchanged.
            const std::string before = compact(node);
            if (node.get_type() == r.type) {
                EXPECT_NO_THROW(r.mutableCall(node));
                EXPECT_NO_THROW(r.constCall(node));
                continue;
            }
            // Form 0 calls the mutable overload and form 1 the const one; both must throw the same
            // text. An exception that is not a runtime_error escapes the catch and fails the test.
            for (int form = 0; form < 2; ++form) {
                try {
                    form == 0 ? r.mutableCall(node) : r.constCall(node);
                    ADD_FAILURE() << "no exception, form " << form;
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), r.text);
                }
            }
            EXPECT_EQ(compact(node), before);
        }
    }
}

TEST(Jnode, ReferencesReachThePayload)
{
    // The payload references are writable. operator[] on the map reference inserts "list", and the
    // vector pushed into it through a reference is the one that gets printed.
    jnode node(jnode_map{});
    node.asMapRef()["list"] = jnode(jnode_vector{});
    node.asMapRef()["list"].asVectorRef().push_back(jnode(1));
    jnode number(1);
    number.asIntRef() = 9;
    EXPECT_EQ(compact(node), "{\"list\":[1]}");
    EXPECT_EQ(number.asIntRef(), 9);
}

TEST(Jnode, AsDoubleConvertsIntAndDoubleOnly)
{
    // An int node converts, so 3 gives 3.0.
    EXPECT_EQ(jnode(3).asDouble(), 3.0);
    EXPECT_EQ(jnode(-2.25).asDouble(), -2.25);
    // Only int and double nodes are skipped here; the bool, map, vector, string and null samples
    // must all throw.
    for (const auto& node : sampleNodes()) {
        if (node.get_type() == J::kJ_INT || node.get_type() == J::kJ_DOUBLE)
            continue;
        SCOPED_TRACE(compact(node));
        try {
            node.asDouble();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "variant::as_int_val(): wrong type");
        }
    }
}

TEST(Jnode, CopyIsDeep)
{
    // The copy is changed two levels down and gains a member. The original must still print its
    // old text, which shows that the nested map and vector were duplicated.
    jnode original(jnode_map{{"inner", jnode(jnode_vector{jnode("a")})}});
    jnode copy(original);
    copy.asMapRef()["inner"].asVectorRef()[0].asStringRef() = "changed";
    copy.asMapRef()["added"] = jnode(1);
    EXPECT_EQ(compact(original), "{\"inner\":[\"a\"]}");
    // "added" prints before "inner" because map output is ordered by key.
    EXPECT_EQ(compact(copy), "{\"added\":1,\"inner\":[\"changed\"]}");
}

// After a move the source keeps its kind; a container or string is empty and
// a scalar keeps its value. Three ways to move: construction, assignment to a
// node of the same kind (move_data) and of another kind (init_move_data).
TEST(Jnode, MovedFromNodeKeepsKindAndIsEmpty)
{
    struct way {
        const char* what;
        std::function<jnode(jnode&)> move;
    };
    const way ways[] = {
        {"construction", [](jnode& source) { return jnode(std::move(source)); }},
        {"assignment, same kind",
         [](jnode& source) {
             // Starting the target as a copy of the source gives it the same kind before the move.
             jnode target(source);
             target = std::move(source);
             return target;
         }},
        {"assignment, other kind",
         [](jnode& source) {
             // The target's kind is chosen to differ from the source's: a string target for the
             // int source, an int target for every other source.
             jnode target(source.get_type() == J::kJ_INT ? jnode("x") : jnode(0));
             target = std::move(source);
             return target;
         }},
    };
    struct row {
        jnode source;
        const char* leftBehind;
    };
    const row rows[] = {
        {jnode(jnode_vector{jnode(1), jnode(2)}), "[]"},
        {jnode(jnode_map{{"a", jnode(1)}}), "{}"},
        {jnode("a string longer than any small-string buffer"), "\"\""},
        {jnode("short"), "\"\""},
        {jnode(7), "7"},
        {jnode(true), "true"},
        {jnode(1.5), "1.5"},
        {jnode(), "null"},
    };
    for (const auto& w : ways) {
        for (const auto& r : rows) {
            const std::string expected = compact(r.source);
            SCOPED_TRACE(expected + " by " + w.what);
            // Each pass moves from a fresh copy, so r.source stays intact as the reference for the
            // kind and the expected text.
            jnode source(r.source);
            const jnode target = w.move(source);
            EXPECT_EQ(compact(target), expected);
            // The moved-from node keeps its kind; only a container's or string's content is
            // emptied.
            EXPECT_EQ(source.get_type(), r.source.get_type());
            EXPECT_EQ(compact(source), r.leftBehind);
        }
    }
}

// Every pair of kinds, by copy and by move: the target ends up equal to the
// source (ASan checks that the old payload is released and nothing leaks).
TEST(Jnode, AssignmentAcrossAllKinds)
{
    // Seven samples give 49 ordered pairs, and each pair is tried by copy and then by move.
    const auto nodes = sampleNodes();
    for (const auto& targetSample : nodes) {
        for (const auto& source : nodes) {
            SCOPED_TRACE(compact(source) + " into " + compact(targetSample));
            jnode copied(targetSample);
            copied = source;
            EXPECT_EQ(copied.get_type(), source.get_type());
            EXPECT_EQ(compact(copied), compact(source));

            jnode moved(targetSample);
            // The move takes from donor, a copy of source, so source stays available for the
            // comparison.
            jnode donor(source);
            moved = std::move(donor);
            EXPECT_EQ(moved.get_type(), source.get_type());
            EXPECT_EQ(compact(moved), compact(source));
        }
    }
}

TEST(Jnode, StringAssignedToMapBecomesString)
{
    jnode node(jnode_map{{"a", jnode(jnode_vector{jnode(1)})}});
    const jnode text("now a string");
    // Assignment from a node of another kind replaces the map with the string, so the map accessor
    // throws afterwards.
    node = text;
    EXPECT_EQ(node.get_type(), J::kJ_STRING);
    EXPECT_EQ(node.asStringRef(), "now a string");
    EXPECT_THROW(node.asMapRef(), std::runtime_error);
}

TEST(Jnode, SelfAssignmentKeepsValue)
{
    for (auto node : sampleNodes()) {
        const std::string before = compact(node);
        SCOPED_TRACE(before);
        // alias names node itself, so both the copy and the move assignment below are
        // self-assignments.
        jnode& alias = node;
        node = alias;
        EXPECT_EQ(compact(node), before);
        // A self-move must not empty the node the way a move from another node would.
        node = std::move(alias);
        EXPECT_EQ(compact(node), before);
    }
}

// Walking down a tree by assigning a child to its own ancestor must not read
// the child after the ancestor released it.
TEST(Jnode, AssigningADescendantToItsAncestor)
{
    // A lambda rebuilds the tree for each row, because every row overwrites part of it.
    const auto tree = [] {
        return jnode(jnode_map{
            {"map", jnode(jnode_map{{"deep", jnode(1)}})},
            {"list", jnode(jnode_vector{jnode(jnode_vector{jnode("x")}), jnode(2)})},
            {"text", jnode("leaf")},
        });
    };
    struct row {
        const char* what;
        std::function<void(jnode&)> assign;
        const char* result;
    };
    const row rows[] = {
        {"copy map child (same kind)", [](jnode& n) { n = n.asMapRef()["map"]; }, "{\"deep\":1}"},
        {"move map child (same kind)", [](jnode& n) { n = std::move(n.asMapRef()["map"]); }, "{\"deep\":1}"},
        {"copy string child", [](jnode& n) { n = n.asMapRef()["text"]; }, "\"leaf\""},
        {"move string child", [](jnode& n) { n = std::move(n.asMapRef()["text"]); }, "\"leaf\""},
        {"copy vector child", [](jnode& n) { n = n.asMapRef()["list"]; }, "[[\"x\"],2]"},
        {"move vector child", [](jnode& n) { n = std::move(n.asMapRef()["list"]); }, "[[\"x\"],2]"},
        {"copy vector grandchild into vector",
         [](jnode& n) {
             // list is a reference into node. Assigning its first element to it replaces the
             // vector [["x"],2] with its child ["x"], while "map" and "text" stay unchanged.
             jnode& list = n.asMapRef()["list"];
             list = list.asVectorRef()[0];
         },
         "{\"list\":[\"x\"],\"map\":{\"deep\":1},\"text\":\"leaf\"}"},
        {"move vector grandchild into vector",
         [](jnode& n) {
             jnode& list = n.asMapRef()["list"];
             list = std::move(list.asVectorRef()[0]);
         },
         "{\"list\":[\"x\"],\"map\":{\"deep\":1},\"text\":\"leaf\"}"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from a newly built tree.
        jnode node = tree();
        r.assign(node);
        EXPECT_EQ(compact(node), r.result);
    }
}

TEST(Jnode, VectorOfNodesGrowsByMoving)
{
    jnode_vector items;
    // A hundred maps, each holding a 40-character string, make the vector reallocate several times
    // while it grows.
    for (int i = 0; i < 100; ++i)
        items.push_back(jnode(jnode_map{{"i", jnode(i)}, {"s", jnode(std::string(40, 'a'))}}));
    jnode node(std::move(items));
    EXPECT_EQ(node.asVectorRef().size(), 100u);
    // The last element still holds its own number, 99, after all the reallocations and after the
    // vector is moved into the node.
    EXPECT_EQ(node.asVectorRef()[99].asMapRef().at("i").asIntRef(), 99);
}

} // namespace
