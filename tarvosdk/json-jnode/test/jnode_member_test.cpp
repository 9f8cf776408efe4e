// The member lookup: each way a member can be absent or of another kind
// gives the convention's line and a null answer; a present member of the
// kind asked for is handed out without a line.
#include "tarvo/support/jnode_member.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plenar_testing::log_capture;
using namespace Tarvo::Support;

// Builds a map with an int member "n" (7), a bool member "b" (true) and a string member "s". The
// key "x" used below is absent.
jnode_map Members()
{
    jnode_map m;
    m.emplace("n", jnode(std::int64_t{7}));
    m.emplace("b", jnode(true));
    m.emplace("s", jnode(std::string("text")));
    return m;
}

TEST(JnodeMember, AbsentOrOfAnotherKindGivesTheConventionsLine)
{
    // In each row, kind std::nullopt accepts any kind. An absent member logs level 1 "fail" when
    // required and level 4 "done" otherwise. A member of another kind logs level 1 "fail" under
    // every policy, even optional. Only the defaulted policy appends "(using def-value)".
    const jnode_map m = Members();
    const struct {
        const char* key;
        std::optional<jnode_type> kind;
        jnode_absent absent;
        int level;
        const char* line;
    } cases[] = {
        {"x", std::nullopt, jnode_absent::required, 1, "fail: param #/x is absent"},
        {"x", kJ_MAP, jnode_absent::optional, 4, "done: param #/x is absent"},
        {"x", kJ_INT, jnode_absent::defaulted, 4, "done: param #/x is absent (using def-value)"},
        {"s", kJ_INT, jnode_absent::required, 1, "fail: param #/s has invalid type"},
        {"s", kJ_MAP, jnode_absent::optional, 1, "fail: param #/s has invalid type"},
        {"s", kJ_BOOL, jnode_absent::defaulted, 1, "fail: param #/s has invalid type (using def-value)"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps one case's line from satisfying another case's check.
        log_capture log;
        EXPECT_EQ(Jnode__FindMember(m, c.key, c.kind, c.absent, "reader"), nullptr) << c.line;
        EXPECT_TRUE(log.has(c.level, "reader", c.line)) << log.dump();
    }
}

TEST(JnodeMember, APresentMemberOfTheKindIsHandedOutWithoutALine)
{
    const jnode_map m = Members();
    log_capture log;
    const jnode* n = Jnode__FindMember(m, "n", kJ_INT, jnode_absent::required, "reader");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->asIntRef(), 7);
    // With std::nullopt as the kind, the string member "s" is found without a line.
    EXPECT_NE(Jnode__FindMember(m, "s", std::nullopt, jnode_absent::required, "reader"), nullptr);
    // A present member of the default's kind yields its stored 7, not the default 3.
    EXPECT_EQ(Jnode__GetOr(m, "n", std::int64_t{3}, "reader"), 7);
    EXPECT_TRUE(Jnode__GetOr(m, "b", false, "reader"));
    EXPECT_EQ(log.countContaining("param"), 0u) << log.dump();
}

TEST(JnodeMember, ADefaultTakesThePlaceOfAnAbsentOrWrongKindValue)
{
    const jnode_map m = Members();
    log_capture log;
    // The default replaces a wrong kind just as it replaces an absent member: "b" is a bool asked
    // for as int64 and gives 3, and "n" is an int asked for as bool and gives false.
    EXPECT_EQ(Jnode__GetOr(m, "x", std::int64_t{3}, "reader"), 3);
    EXPECT_EQ(Jnode__GetOr(m, "b", std::int64_t{3}, "reader"), 3);
    EXPECT_FALSE(Jnode__GetOr(m, "n", false, "reader"));
    // The absent member logs at level 4 "done", while each wrong-kind member logs at level 1
    // "fail".
    EXPECT_TRUE(log.has(4, "reader", "done: param #/x is absent (using def-value)")) << log.dump();
    EXPECT_TRUE(log.has(1, "reader", "fail: param #/b has invalid type (using def-value)"));
    EXPECT_TRUE(log.has(1, "reader", "fail: param #/n has invalid type (using def-value)"));
}

} // namespace
