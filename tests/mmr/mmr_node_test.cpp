// The make/model deliverable's bundle and node: "mmr" makes a node, the node
// makes "mmr~mmr" units, and the node answers the lifecycle at once.
#include "mmr_plugin_kit.h"

#include "tarvo/status.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace mmr_testing {
namespace {

using plenar_host::unit_notice_kind;
using MmrNode = MmrPluginTest;

// Formats a pointer as uppercase hex with no prefix, the same way the logs write their "self:"
// field.
std::string Hex(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lX", reinterpret_cast<unsigned long>(p));
    return text;
}

TEST_F(MmrNode, TheBundleMakesOnlyNodesAndOnlyForTheExactTypeName)
{
    // The bundle refuses an unknown type, a different letter case ("MMR") and the unit type
    // itself. Only exactly "mmr" makes a node.
    EXPECT_EQ(loader.createUnit("anpr", "cam-1", "{}"), nullptr);
    EXPECT_TRUE(log.has(1, "createUnit", "fail: kS_UNSUPPORTED (type:anpr, name:cam-1)")) << log.dump();
    EXPECT_EQ(loader.createUnit("MMR", "n", "{}"), nullptr);
    EXPECT_EQ(loader.createUnit("mmr~mmr", "m", MmrConf().c_str()), nullptr);
    EXPECT_TRUE(log.has(1, "createUnit", "fail: kS_UNSUPPORTED (type:mmr~mmr, name:m)")) << log.dump();

    ASSERT_NE(nodeFactory(), nullptr);
    EXPECT_TRUE(log.has(4, "Node__Create", "done: node (name:mmr-node, self:" + Hex(node) + ")")) << log.dump();
    EXPECT_STREQ(node->getName(), "mmr-node");
}

TEST_F(MmrNode, TheNodeMakesMakeModelUnitsOnly)
{
    auto* factory = nodeFactory();
    ASSERT_NE(factory, nullptr);
    // The node in turn refuses the node type. Its refusal text puts the type and name in angle
    // brackets, not the parentheses the bundle uses.
    EXPECT_EQ(factory->createUnit("mmr", "x", MmrConf().c_str()), nullptr);
    EXPECT_TRUE(log.has(1, "createUnit", "fail: kS_UNSUPPORTED <type:mmr, name:x>")) << log.dump();

    ASSERT_TRUE(create());
    EXPECT_EQ(unit->queryLike("unit_like"), static_cast<void*>(unit));
    EXPECT_TRUE(log.has(4, "createUnit", "done: Unit__Create (type:mmr~mmr, name:mm-1, self:" + Hex(unit) + ")"))
        << log.dump();
    EXPECT_STREQ(unit->getName(), "mm-1");

    // A bad configuration gives null, and the factory still logs "done" with self:0.
    EXPECT_EQ(factory->createUnit("mmr~mmr", "bad", "{}"), nullptr);
    EXPECT_TRUE(log.has(1, "Unit__Create", "fail: Json__UnpackConf")) << log.dump();
    EXPECT_TRUE(log.has(4, "createUnit", "done: Unit__Create (type:mmr~mmr, name:bad, self:0)")) << log.dump();
}

TEST_F(MmrNode, TheNodeAnswersTheLifecycleAtOnce)
{
    ASSERT_NE(nodeFactory(), nullptr);
    auto* id = static_cast<Tarvo::like*>(node->queryLike("like"));
    EXPECT_EQ(node->queryLike("like"), node->queryLike("unit_like"));
    EXPECT_NE(node->queryLike("unit_factory_like"), node->queryLike("unit_like"));

    // A node that never started logs a level-2 failure on shutdown and sends no notice.
    node->shutdown(); // never started: nobody to tell
    EXPECT_TRUE(log.has(2, "shutdown", "fail: kS_INVALID_OPERATION (not started)")) << log.dump();
    EXPECT_TRUE(units.notices().empty());

    node->setup(&actions, "whatever");
    // The node answers a setup synchronously with kS_OK, on the calling thread.
    EXPECT_EQ(actions.results(id), std::vector<int>{Tarvo::kS_OK});
    EXPECT_EQ(actions.notices()[0].thread, std::this_thread::get_id());
    node->setup(nullptr, "{}");
    EXPECT_TRUE(log.has(1, "setup", "fail: kS_INVALID_PARAMS (aHandler)")) << log.dump();

    node->startup(&units);
    // Each startup sends its own started notice, so two calls give two. The stopped notice is also
    // sent on the caller's thread.
    node->startup(&units);
    EXPECT_EQ(units.count(unit_notice_kind::started, id), 2u);
    node->shutdown();
    EXPECT_EQ(units.count(unit_notice_kind::stopped, id), 1u);
    EXPECT_EQ(units.notices().back().thread, std::this_thread::get_id());
}

} // namespace
} // namespace mmr_testing
