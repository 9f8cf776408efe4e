// The bundle and the shared entry-point code without a plug-in around them:
// the paths a host cannot reach through the exported functions (a second
// bundle built while one is alive, factories that fail or throw, a table that
// cannot be built). The host's view is tested on a loaded plug-in in
// tests/bundle.
#include "tarvo/support/plenar/bundle.h"
#include "tarvo/support/plenar/bundle_core_provider.h"
#include "tarvo/support/plenar/bundle_entry_points.h"

#include "plenar_testing/log_capture.h"
#include "tarvo/unit_like.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using plenar_testing::log_capture;
using Tarvo::Support::bundle_core_provider;
using Tarvo::Support::plenar_bundle;
using Tarvo::Support::unit_registry;

int gHostA;
int gHostB;

// What a factory was called with.
struct call {
    std::string factory;
    std::string name;
    bool confIsNull;
    std::string conf;
};

// A unit_like that is only ever compared by address.
Tarvo::unit_like* FakeUnit(int n)
{
    return reinterpret_cast<Tarvo::unit_like*>(static_cast<std::uintptr_t>(0x1000 * n));
}

unit_registry RecordingRegistry(std::vector<call>& calls)
{
    auto recorder = [&calls](std::string factory, Tarvo::unit_like* result) {
        return [&calls, factory, result](const char* name, const char* conf) {
            calls.push_back({factory, name, conf == nullptr, conf ? conf : ""});
            return result;
        };
    };
    unit_registry registry;
    registry.emplace("alpha", recorder("alpha", FakeUnit(1)));
    registry.emplace("beta", recorder("beta", FakeUnit(2)));
    registry.emplace("broken", recorder("broken", nullptr));
    registry.emplace("throws", [](const char*, const char*) -> Tarvo::unit_like* {
        throw std::runtime_error("factory blew up");
    });
    return registry;
}

TEST(Bundle, RoutesEachTypeToItsFactoryWithNameAndConfUnchanged)
{
    log_capture log;
    std::vector<call> calls;
    plenar_bundle bundle(&gHostA, RecordingRegistry(calls));

    EXPECT_EQ(bundle.createUnit("beta", "b-1", "{\"x\":2}"), FakeUnit(2));
    EXPECT_EQ(bundle.createUnit("alpha", "a-1", nullptr), FakeUnit(1));
    EXPECT_EQ(bundle.createUnit("broken", "c-1", ""), nullptr);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].factory, "beta");
    EXPECT_EQ(calls[0].name, "b-1");
    EXPECT_EQ(calls[0].conf, "{\"x\":2}");
    EXPECT_FALSE(calls[0].confIsNull);
    EXPECT_EQ(calls[1].factory, "alpha");
    EXPECT_TRUE(calls[1].confIsNull);
    EXPECT_EQ(calls[2].factory, "broken");
    // A factory that failed has logged for itself; the bundle adds nothing.
    EXPECT_TRUE(log.lines().empty()) << log.dump();
}

TEST(Bundle, RefusesNullTypeAndNullNameWithoutCallingAFactory)
{
    log_capture log;
    std::vector<call> calls;
    plenar_bundle bundle(&gHostA, RecordingRegistry(calls));

    EXPECT_EQ(bundle.createUnit(nullptr, "a-1", "{}"), nullptr);
    EXPECT_EQ(bundle.createUnit("alpha", nullptr, "{}"), nullptr);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(log.count(1, "createUnit", "fail: kS_INVALID_PARAMS (type)"), 1u) << log.dump();
    EXPECT_EQ(log.count(1, "createUnit", "fail: kS_INVALID_PARAMS (name)"), 1u) << log.dump();
}

TEST(Bundle, AFactoryThatThrowsGivesNull)
{
    log_capture log;
    std::vector<call> calls;
    plenar_bundle bundle(&gHostA, RecordingRegistry(calls));

    EXPECT_EQ(bundle.createUnit("throws", "t-1", "{}"), nullptr);
    EXPECT_TRUE(log.has(1, "createUnit", "fail: exception <factory blew up>")) << log.dump();
}

// Only the bundle that recorded the host pointer clears it: a second bundle
// built meanwhile complains, is still usable, and its end leaves the record
// of the first one alone.
TEST(Bundle, TheBundleThatRecordedTheHostClearsIt)
{
    ASSERT_EQ(bundle_core_provider::getInstance(), nullptr);
    log_capture log;
    std::vector<call> calls;
    auto first = std::make_unique<plenar_bundle>(&gHostA, RecordingRegistry(calls));
    EXPECT_EQ(bundle_core_provider::getInstance(), &gHostA);
    EXPECT_TRUE(log.lines().empty()) << log.dump();

    auto second = std::make_unique<plenar_bundle>(&gHostB, RecordingRegistry(calls));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u) << log.dump();
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].function, "initCore");
    EXPECT_EQ(lines[0].message, "fail: kS_INVALID_OPERATION");
    EXPECT_EQ(lines[1].level, 1);
    EXPECT_EQ(lines[1].function, "bundle");
    EXPECT_EQ(lines[1].message, "fail: initCore");
    EXPECT_EQ(bundle_core_provider::getInstance(), &gHostA);
    EXPECT_EQ(second->createUnit("alpha", "a-2", "{}"), FakeUnit(1));

    second.reset();
    EXPECT_EQ(bundle_core_provider::getInstance(), &gHostA);
    first.reset();
    EXPECT_EQ(bundle_core_provider::getInstance(), nullptr);
}

unit_registry ThrowingRegistry()
{
    throw std::bad_alloc();
}

unit_registry EmptyRegistry()
{
    return {};
}

TEST(BundleEntryPoints, AnExceptionDuringInitInstallsNothing)
{
    log_capture log;
    EXPECT_FALSE(Tarvo::Support::initBundle(&gHostA, &ThrowingRegistry));
    EXPECT_EQ(log.count(1, "initBundle", "fail: exception <std::bad_alloc>"), 1u) << log.dump();
    EXPECT_EQ(Tarvo::Support::getBundle(), nullptr);
    EXPECT_EQ(bundle_core_provider::getInstance(), nullptr);

    // Nothing was left half-installed: a sound Init succeeds and Fini clears.
    EXPECT_TRUE(Tarvo::Support::initBundle(&gHostA, &EmptyRegistry));
    EXPECT_NE(Tarvo::Support::getBundle(), nullptr);
    EXPECT_EQ(bundle_core_provider::getInstance(), &gHostA);
    Tarvo::Support::finiBundle();
    EXPECT_EQ(Tarvo::Support::getBundle(), nullptr);
    EXPECT_EQ(bundle_core_provider::getInstance(), nullptr);
}

} // namespace
