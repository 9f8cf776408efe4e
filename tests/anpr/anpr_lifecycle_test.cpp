// The ANPR unit's life as the host drives it through the deliverable:
// creation, faces, linking, queued setups, startup and shutdown in every
// order the host may get wrong, and destroy.
#include "anpr_plugin_kit.h"

#include "tarvo/set_like.h"
#include "tarvo/status.h"
#include "tarvo/tx_pad_provider_like.h"

#include <gtest/gtest.h>

#include <thread>

namespace anpr_testing {
namespace {

using plenar_host::unit_notice_kind;

using AnprLifecycle = AnprPluginTest;

// A type name other than the one create() uses, here "ANPR", gets a null unit and a level-1 log
// line naming both the type and the unit name; the unit create() then makes reports the name
// "cam-1".
TEST_F(AnprLifecycle, TheBundleMakesAnprUnitsOnlyForTheExactTypeName)
{
    Tarvo::unit_like* other = loader.createUnit("ANPR", "cam-x", AnprConf().c_str());
    EXPECT_EQ(other, nullptr);
    EXPECT_TRUE(log.has(1, "createUnit", "fail: kS_UNSUPPORTED (type:ANPR, name:cam-x)")) << log.dump();
    ASSERT_TRUE(create());
    EXPECT_STREQ(unit->getName(), "cam-1");
}

// The bundle would catch an exception from the unit factory too; the unit
// must not get there: it refuses the text itself and says why.
TEST_F(AnprLifecycle, AConfigurationThatIsNotJsonIsRefusedByTheUnit)
{
    // Plain text fails when the unit unpacks its JSON; the unit logs this itself, so the bundle's
    // createUnit logs no caught exception.
    EXPECT_FALSE(create("stream: 640x480"));
    EXPECT_TRUE(log.has(1, "Unit__Create", "fail: Json__upackAnprConf")) << log.dump();
    EXPECT_EQ(log.count(1, "createUnit", "fail: exception <std::exception>"), 0u) << log.dump();
    EXPECT_FALSE(create("{}"));
    // The template list must not be empty. "[]" unpacks as JSON but fails later, when resetEngine
    // builds the engine.
    EXPECT_FALSE(create(AnprConf({.templates = "[]"})));
    EXPECT_TRUE(log.has(1, "resetEngine", "fail: Engine__Create")) << log.dump();
}

TEST_F(AnprLifecycle, TheIdentityIsTheTrackProducerFace)
{
    ASSERT_TRUE(create());
    // The unit's identity is its track producer face, not the unit_like pointer. The
    // destroyable_like and unit_like faces share one address.
    EXPECT_EQ(unit->queryLike("like"), unit->queryLike("anpr_track_producer_like"));
    EXPECT_NE(unit->queryLike("like"), static_cast<void*>(unit));
    EXPECT_EQ(unit->queryLike("destroyable_like"), unit->queryLike("unit_like"));
    // The transmit pads expose the alarm logger face, the same address queryLike returns, but
    // never the unit face.
    auto* pads = face<Tarvo::tx_pad_provider_like>("tx_pad_provider_like")->getTxPads();
    EXPECT_EQ(static_cast<void*>(pads->get("alarm_logger_like")), unit->queryLike("alarm_logger_like"));
    EXPECT_EQ(pads->get("unit_like"), nullptr);
}

TEST_F(AnprLifecycle, LinkingReportsWhatWasLinked)
{
    ASSERT_TRUE(create());
    auto* rx = face<Tarvo::rx_pad_provider_like>("rx_pad_provider_like");

    // Clearing the log first means the check covers only what this one link call logged.
    log.clear();
    plenar_host::link_set empty;
    // An empty link set makes link return false, and it logs nothing at all.
    EXPECT_FALSE(rx->link(&empty));
    EXPECT_TRUE(log.lines().empty()) << "a missing service is not logged\n" << log.dump();

    plenar_host::stats_collector refusing;
    // A collector that refuses providers makes link fail, and the failure is logged at level 2
    // under the collector's name.
    refusing.refuseProviders(true);
    plenar_host::link_set onlyStats{{"stats_collector_like", &refusing}};
    EXPECT_FALSE(rx->link(&onlyStats));
    EXPECT_TRUE(log.has(2, "link", "fail: link to stats-collector")) << log.dump();

    log.clear();
    linkAll();
    EXPECT_TRUE(log.has(4, "link", "done: link to media-server")) << log.dump();
    EXPECT_TRUE(log.has(4, "link", "done: link to alarm-producer")) << log.dump();
    EXPECT_TRUE(log.has(4, "link", "done: link to stats-collector")) << log.dump();
    // After linkAll the unit is subscribed exactly once to the alarm producer and registered
    // exactly once with the kit's own collector.
    EXPECT_EQ(alarms.consumerCount(), 1u);
    EXPECT_EQ(stats.providerCount(), 1u);
}

TEST_F(AnprLifecycle, TheStatisticsLineNamesTheUnitAndItsQueue)
{
    // The raw string shows the name's quotes escaped with backslashes in the statistics line.
    ASSERT_TRUE(create(AnprConf(), "gate \"north\""));
    linkAll();
    EXPECT_EQ(collect(), std::vector<std::string>{statsLine(0, 0, R"(gate \"north\")")});
}

TEST_F(AnprLifecycle, FiveSetupsBeforeStartupQueueFourAndRefuseTheFifthAtOnce)
{
    ASSERT_TRUE(create());
    linkAll();
    // Before startup there is no worker to drain the queue. Four setups fit and are logged as
    // done; the fifth is refused at once.
    for (int i = 0; i < 5; ++i)
        unit->setup(&actions, AnprConf().c_str());
    // Only the refusal has an answer yet. The four queued setups are answered by the worker once
    // it runs.
    ASSERT_EQ(actions.results(unit), std::vector<int>{Tarvo::kS_BUSY}) << "answered on the calling thread";
    EXPECT_EQ(actions.notices()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(log.count(3, "setup", "fail: kS_BUSY"), 1u) << log.dump();
    EXPECT_EQ(log.count(3, "setup", "done"), 4u) << log.dump();

    unit->startup(&units);
    // This waits for five results in all: the earlier kS_BUSY, then one kS_OK for each of the four
    // queued setups, in queue order.
    ASSERT_TRUE(actions.waitActionDone(unit, kWait, 5)) << log.dump();
    EXPECT_EQ(actions.results(unit), (std::vector<int>{Tarvo::kS_BUSY, Tarvo::kS_OK, Tarvo::kS_OK, Tarvo::kS_OK,
                                                        Tarvo::kS_OK}));
}

TEST_F(AnprLifecycle, ARefusedDocumentIsAnsweredAtOnceWithInvalidParams)
{
    ASSERT_TRUE(create());
    // An empty object, text that is not JSON and a null document are each refused synchronously
    // with kS_INVALID_PARAMS, even before startup.
    unit->setup(&actions, "{}");
    unit->setup(&actions, "not json");
    unit->setup(&actions, nullptr);
    EXPECT_EQ(actions.results(unit),
              (std::vector<int>{Tarvo::kS_INVALID_PARAMS, Tarvo::kS_INVALID_PARAMS, Tarvo::kS_INVALID_PARAMS}));
    EXPECT_EQ(log.count(2, "setup", "fail: Json__upackAnprConf"), 3u) << log.dump();
    EXPECT_TRUE(log.has(1, "setup", "fail: kS_INVALID_PARAMS (conf)")) << log.dump();
}

TEST_F(AnprLifecycle, StartupTwiceIsRefusedOnTheCallingThread)
{
    start();
    // A second startup while running fails on the calling thread with kS_INVALID_OPERATION, and
    // the started notice stays single.
    unit->startup(&units);
    const auto failed = units.waitFailed(unit, kWait);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, Tarvo::kS_INVALID_OPERATION);
    EXPECT_EQ(units.notices().back().thread, std::this_thread::get_id());
    EXPECT_TRUE(log.has(1, "startup", "fail: kS_INVALID_OPERATION")) << log.dump();
    EXPECT_EQ(units.count(unit_notice_kind::started, unit), 1u);
}

TEST_F(AnprLifecycle, ARestartAfterShutdownIsRefusedUntilDestroyJoins)
{
    start();
    unit->shutdown();
    ASSERT_TRUE(units.waitStopped(unit, kWait)) << log.dump();
    // After shutdown the worker thread stays unjoined until destroy, so startup is refused rather
    // than starting a second worker.
    unit->startup(&units);
    const auto failed = units.waitFailed(unit, kWait);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, Tarvo::kS_INVALID_OPERATION);
}

TEST_F(AnprLifecycle, ShutdownBeforeStartupOnlyLogs)
{
    ASSERT_TRUE(create());
    // With no worker thread, shutdown only logs that the thread is not joinable and sends the host
    // no notice.
    unit->shutdown();
    EXPECT_TRUE(log.has(2, "shutdown", "fail: thread is not joinable")) << log.dump();
    EXPECT_TRUE(units.notices().empty());
}

TEST_F(AnprLifecycle, StartupWithoutAHandlerDoesNothing)
{
    ASSERT_TRUE(create());
    linkAll();
    // A null unit handler is logged and nothing starts: no media source is created.
    unit->startup(nullptr);
    EXPECT_TRUE(log.has(1, "startup", "fail: kS_INVALID_PARAMS (unit-handler)")) << log.dump();
    EXPECT_EQ(media.counters().created, 0u);
}

TEST_F(AnprLifecycle, StartupWithoutAMediaServerFails)
{
    ASSERT_TRUE(create());
    // With nothing linked there is no media server, so startup fails with kS_INVALID_PARAMS. The
    // missing detector handler is also logged, at level 2.
    unit->startup(&units);
    const auto failed = units.waitFailed(unit, kWait);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(*failed, Tarvo::kS_INVALID_PARAMS);
    EXPECT_TRUE(log.has(1, "startup", "fail: kS_INVALID_PARAMS (media-server)")) << log.dump();
    EXPECT_TRUE(log.has(2, "startup", "fail: kS_INVALID_PARAMS (detector-handler)")) << log.dump();
    EXPECT_EQ(units.count(unit_notice_kind::started, unit), 0u);
}

TEST_F(AnprLifecycle, StartupWithoutConsumersOnlyWarns)
{
    ASSERT_TRUE(create());
    plenar_host::link_set mediaOnly{{"media_server_like", &media}};
    // With only the media server linked, the missing consumers give just a level-2 line; the unit
    // and its source still start.
    face<Tarvo::rx_pad_provider_like>("rx_pad_provider_like")->link(&mediaOnly);
    unit->startup(&units);
    EXPECT_TRUE(units.waitStarted(unit, kWait)) << log.dump();
    EXPECT_TRUE(log.has(2, "startup", "fail: kS_INVALID_PARAMS (detector-handler)")) << log.dump();
    EXPECT_TRUE(media.waitFor([](const plenar_host::media_counters& c, std::uint64_t) { return c.started >= 1; }, 0,
                              kWait));
}

TEST_F(AnprLifecycle, ShutdownStopsTheSourceAndReportsStoppedFromTheWorker)
{
    start();
    ASSERT_TRUE(media.waitDelivered(3, kWait)) << log.dump();
    unit->shutdown();
    ASSERT_TRUE(units.waitStopped(unit, kWait)) << log.dump();
    const auto c = media.counters();
    EXPECT_EQ(c.created, 1u);
    EXPECT_EQ(c.shut_down, 1u);
    EXPECT_EQ(c.destroyed, 1u);
    const auto notices = units.notices();
    // The second notice, the stopped one, comes from the worker thread and names the unit by its
    // identity face.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].thread, std::this_thread::get_id());
    EXPECT_EQ(notices[1].unit, identity());
}

// Teardown without shutdown must neither hang nor leave the source running:
// destroy stops the worker the way shutdown does, then joins it.
TEST_F(AnprLifecycle, DestroyWithoutShutdownStopsTheWorkerFirst)
{
    start();
    ASSERT_TRUE(media.waitDelivered(2, kWait)) << log.dump();
    Tarvo::unit_like* u = unit;
    // The identity is taken while the unit is alive, so the stopped notice can be matched after
    // destroy.
    Tarvo::like* self = identity();
    // destroy runs under a time limit, so a join that never returns ends as a test failure instead
    // of a hang.
    const bool returned = ReturnsWithin([u] { u->destroy(); }, kWait);
    if (!returned) {
        ADD_FAILURE() << "destroy without shutdown hung";
        // Shutting down lets the worker end, so the blocked join in destroy can return.
        u->shutdown(); // lets the join return, so the process can go on
        ASSERT_TRUE(units.waitStopped(self, kWait));
    }
    // After destroy the pointer no longer refers to a live unit, so it is cleared.
    unit = nullptr;
    EXPECT_TRUE(units.waitStopped(self, kWait));
    EXPECT_TRUE(media.waitAllDestroyed(kWait));
    // The source was shut down exactly once: destroy stopped it the way shutdown would.
    EXPECT_EQ(media.counters().shut_down, 1u);
}

} // namespace
} // namespace anpr_testing
