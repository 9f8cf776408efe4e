// The node unit: immediate lifecycle answers, its factory table, and its
// faces and slots.
#include "plenar_host/action_handler.h"
#include "plenar_host/unit_handler.h"
#include "plenar_testing/log_capture.h"
#include "plenar_testing/vtable_slot.h"
#include "tarvo/status.h"
#include "tarvo/support/plenar/node.h"
#include "tarvo/support/plenar/unit_base.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using Tarvo::Support::node_unit;
using plenar_host::unit_notice_kind;

// The expected indices place destroy at 2, shutdown at 6 and createUnit at 9 in node_unit's
// virtual table. Reordering its virtual members changes these indices and fails this test.
TEST(Node, SlotsAreTheUnitsThenDestructorThenCreateUnit)
{
    plenar_testing::ExpectSlots({
        SLOT(node_unit, destroy, 2),
        SLOT(node_unit, shutdown, 6),
        SLOT(node_unit, createUnit, 9),
    });
}

class NodeTest : public ::testing::Test {
protected:
    // The node is made with new in the member initialiser and ended through destroy(), not delete.
    // It lives exactly as long as the test.
    ~NodeTest() override { node->destroy(); }
    // The handlers record results and notices under the node's identity pointer, so every lookup
    // below goes through this face.
    Tarvo::like* id() { return static_cast<Tarvo::like*>(node->queryLike("like")); }

    plenar_testing::log_capture log;
    plenar_host::unit_handler units;
    plenar_host::action_handler actions;
    // "t~unit" builds a unit_base named by the requested name. "t~null" returns null and
    // "t~throws" throws. Together they cover the three outcomes a creator can give createUnit.
    node_unit* node = new node_unit(
        "node-1", {
                      {"t~unit", [](const char* name, const char*) -> Tarvo::unit_like* {
                           return new Tarvo::Support::unit_base(name, 2, 8, 0);
                       }},
                      {"t~null", [](const char*, const char*) -> Tarvo::unit_like* { return nullptr; }},
                      {"t~throws", [](const char*, const char*) -> Tarvo::unit_like* {
                           throw std::runtime_error("no room");
                       }},
                  });
};

TEST_F(NodeTest, LifecycleCallsAreAnsweredAtOnceOnTheCallingThread)
{
    // Even text that is not JSON yields kS_OK. The notice is recorded on the calling thread, so
    // setup does not defer its answer.
    node->setup(&actions, "not even json");
    EXPECT_EQ(actions.results(id()), std::vector<int>{Tarvo::kS_OK});
    EXPECT_EQ(actions.notices()[0].thread, std::this_thread::get_id());

    // Startup does not guard against repeats: each call reports started again. The single shutdown
    // reports stopped once.
    node->startup(&units);
    node->startup(&units);
    EXPECT_EQ(units.count(unit_notice_kind::started, id()), 2u) << "a second startup answers again";
    EXPECT_TRUE(log.has(4, "startup", "done")) << log.dump();
    node->shutdown();
    EXPECT_EQ(units.count(unit_notice_kind::stopped, id()), 1u);
}

TEST_F(NodeTest, NullHandlersAndAShutdownBeforeStartupOnlyLog)
{
    // Null handlers only produce a level-1 kS_INVALID_PARAMS line naming the parameter. A shutdown
    // with no successful startup logs kS_INVALID_OPERATION at level 2 and sends no notice.
    node->setup(nullptr, "{}");
    node->startup(nullptr);
    EXPECT_EQ(log.count(1, "setup", "fail: kS_INVALID_PARAMS (aHandler)"), 1u) << log.dump();
    EXPECT_EQ(log.count(1, "startup", "fail: kS_INVALID_PARAMS (aHandler)"), 1u) << log.dump();
    node->shutdown();
    EXPECT_TRUE(log.has(2, "shutdown", "fail: kS_INVALID_OPERATION (not started)")) << log.dump();
    EXPECT_TRUE(units.notices().empty());
}

TEST_F(NodeTest, CreateUnitUsesTheTableOnly)
{
    auto* factory = static_cast<Tarvo::unit_factory_like*>(node->queryLike("unit_factory_like"));
    ASSERT_NE(factory, nullptr);
    // The made unit takes its name from the second argument. The done line ends with its address
    // printed in uppercase hex, which the lambda below rebuilds with %lX.
    Tarvo::unit_like* made = factory->createUnit("t~unit", "child", "{}");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getName(), "child");
    EXPECT_TRUE(log.has(4, "createUnit",
                        "done: Unit__Create (type:t~unit, name:child, self:" +
                            [&] {
                                char hex[32];
                                std::snprintf(hex, sizeof hex, "%lX", reinterpret_cast<unsigned long>(made));
                                return std::string(hex);
                            }() +
                            ")"))
        << log.dump();
    made->destroy();

    // Type lookup is case-sensitive, so "T~UNIT" misses the table and logs kS_UNSUPPORTED. A
    // creator returning null still counts as done, with self:0. A creator's exception becomes the
    // boundary's exception line, and a null type returns null.
    EXPECT_EQ(factory->createUnit("T~UNIT", "x", "{}"), nullptr);
    EXPECT_TRUE(log.has(1, "createUnit", "fail: kS_UNSUPPORTED <type:T~UNIT, name:x>")) << log.dump();
    EXPECT_EQ(factory->createUnit("t~null", "y", "{}"), nullptr);
    EXPECT_TRUE(log.has(4, "createUnit", "done: Unit__Create (type:t~null, name:y, self:0)")) << log.dump();
    EXPECT_EQ(factory->createUnit("t~throws", "z", "{}"), nullptr);
    EXPECT_TRUE(log.has(1, "createUnit", "fail: exception <no room>")) << log.dump();
    EXPECT_EQ(factory->createUnit(nullptr, "z", "{}"), nullptr);
}

TEST_F(NodeTest, TheFactoryFaceIsAnotherPointerOfTheSameObject)
{
    // "like", "unit_like" and "destroyable_like" share one pointer, while the factory face is a
    // separate sub-object. Asking that face for "like" leads back to the node's identity.
    EXPECT_EQ(node->queryLike("like"), node->queryLike("unit_like"));
    EXPECT_EQ(node->queryLike("destroyable_like"), node->queryLike("unit_like"));
    EXPECT_NE(node->queryLike("unit_factory_like"), node->queryLike("unit_like"));
    auto* factory = static_cast<Tarvo::unit_factory_like*>(node->queryLike("unit_factory_like"));
    EXPECT_EQ(factory->queryLike("like"), node->queryLike("like"));
    EXPECT_STREQ(node->getName(), "node-1");
}

} // namespace
