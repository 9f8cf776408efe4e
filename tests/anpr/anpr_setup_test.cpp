// Reconfiguring a running ANPR unit: a new engine for a good configuration,
// the old one back after a configuration no engine can be made for.
#include "anpr_plugin_kit.h"

#include "rask/rask_control.h"
#include "tarvo/status.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace anpr_testing {
namespace {

using AnprSetup = AnprPluginTest;

bool LatestEngineReads(const char* templates)
{
    const std::vector<std::string> lines = RaskControlPlateParamLines(0);
    return std::find(lines.begin(), lines.end(), std::string("SETKOVI=<") + templates + ">") != lines.end();
}

TEST_F(AnprSetup, AConfigurationWithoutAnEngineLeavesTheOldOneInForce)
{
    start();
    ASSERT_TRUE(media.waitDelivered(2, kWait));
    unit->setup(&actions, AnprConf({.templates = R"(["zz"])"}).c_str());
    const auto failed = actions.waitActionDone(unit, kWait);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, Tarvo::kS_FAILED);
    EXPECT_TRUE(log.has(1, "resetEngine", "fail: Engine__Create")) << log.dump();
    EXPECT_TRUE(log.has(1, "doSetupWork", "fail: doSetupWork2")) << log.dump();
    EXPECT_TRUE(LatestEngineReads("ru")) << "the engine was made again for the configuration in force";

    // Frames go on through the old engine.
    const auto delivered = media.counters().delivered;
    ASSERT_TRUE(media.waitDelivered(delivered + 3, kWait));
    barrier();
    EXPECT_EQ(log.count(1, "doMediaWork", "fail: create engine"), 0u) << log.dump();

    unit->setup(&actions, AnprConf({.templates = R"(["de"])"}).c_str());
    const auto done = actions.waitActionDone(unit, kWait, 2);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, Tarvo::kS_OK);
    EXPECT_TRUE(LatestEngineReads("de"));
}

// A new configuration brings back the configured stream values, so the
// next frame is a stream change again.
TEST_F(AnprSetup, ANewConfigurationStartsTheStreamAfresh)
{
    start();
    const std::string change = "stream changed (640x480/MONO8T => 640x480/FRAME/I420)";
    ASSERT_TRUE(waitLog(3, "doMediaWork", change, 1)) << log.dump();
    unit->setup(&actions, AnprConf().c_str());
    ASSERT_TRUE(actions.waitActionDone(unit, kWait).has_value());
    EXPECT_TRUE(waitLog(3, "doMediaWork", change, 2)) << log.dump();
}

TEST_F(AnprSetup, ASetupWithoutAHandlerIsStillApplied)
{
    start();
    unit->setup(nullptr, AnprConf({.templates = R"(["de"])"}).c_str());
    barrier(AnprConf({.templates = R"(["de"])"}));
    EXPECT_EQ(log.count(3, "doSetupWork", "done"), 2u) << log.dump();
}

} // namespace
} // namespace anpr_testing
