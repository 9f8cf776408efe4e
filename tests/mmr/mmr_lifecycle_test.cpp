// A make/model unit's life as the host drives it through the deliverable:
// creation and the recogniser, faces, linking, queued setups and reports,
// startup and shutdown in every order a host may get wrong, statistics.
#include "mmr_plugin_kit.h"

#include "rask/rask_control.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/set_like.h"
#include "tarvo/status.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/tx_pad_provider_like.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace mmr_testing {
namespace {

using plenar_host::unit_notice_kind;
using MmrLifecycle = MmrPluginTest;

TEST_F(MmrLifecycle, CreationOpensTheRecogniserOnTheConfiguredDevices)
{
    // The recogniser count is read before creation, so the test can check that the unit adds
    // exactly one and that destroy takes it away again.
    const std::int64_t live = RaskControlLiveObjects("mmr");
    ASSERT_TRUE(create(MmrConf(R"([{"dev-type":"CPU","dev-order":0,"caps-count":1,"flags":["RaskF_DNN_FP16"]}])")))
        << log.dump();
    // The log checks follow creation order: the configuration is unpacked, the module is loaded,
    // the recogniser is opened, and then the unit is reported done.
    EXPECT_TRUE(log.has(4, "Unit__Create", "done: Json__UnpackConf")) << log.dump();
    EXPECT_TRUE(log.has(4, "_T_load_obel_modules", "done: ObelMldLoad <mmr>")) << log.dump();
    EXPECT_TRUE(log.has(4, "mmr_unit", "done: MmrOpen")) << log.dump();
    EXPECT_TRUE(log.has(4, "Unit__Create", "done: unit (name:mm-1)")) << log.dump();
    EXPECT_EQ(RaskControlLiveObjects("mmr"), live + 1);

    unit->destroy();
    unit = nullptr;
    EXPECT_TRUE(log.has(4, "~mmr_unit", "done")) << log.dump();
    EXPECT_EQ(RaskControlLiveObjects("mmr"), live) << "the recogniser is released with the unit";
}

TEST_F(MmrLifecycle, ARecogniserThatCannotBeOpenedStillLeavesAUnit)
{
    // Only MmrOpen is made to fail. The faults are cleared straight after creation so that nothing
    // later in the test or in teardown is affected.
    RaskControlFail("MmrOpen", 0, 1);
    ASSERT_TRUE(create()) << log.dump();
    RaskControlClearFaults();
    EXPECT_EQ(log.countContaining("fail: MmrOpen ("), 1u) << log.dump();
}

TEST_F(MmrLifecycle, RefusedConfigurationsMakeNoUnit)
{
    // The three inputs are text that is not JSON, an object with neither engines nor limits, and
    // empty limits. Each must be refused in Json__UnpackConf at level 1.
    for (const char* conf : {"not json", "{}", R"({"engines":[],"limits":{}})"}) {
        log.clear();
        EXPECT_FALSE(create(conf)) << conf;
        EXPECT_TRUE(log.has(1, "Unit__Create", "fail: Json__UnpackConf")) << log.dump();
    }
    // A refused configuration must not surface as an exception caught by the bundle's createUnit.
    EXPECT_EQ(log.count(1, "createUnit", "fail: exception <std::exception>"), 0u);
}

TEST_F(MmrLifecycle, FacesAndTransmitPads)
{
    ASSERT_TRUE(create());
    // "unit_like", "like" and "destroyable_like" give the same address. Every other face must be
    // non-null and a different pointer.
    void* self = unit->queryLike("unit_like");
    EXPECT_EQ(unit->queryLike("like"), self);
    EXPECT_EQ(unit->queryLike("destroyable_like"), self);
    for (const char* name : {"anpr_track_producer_like", "tx_pad_provider_like", "track_consumer_like",
                             "stats_provider_like", "rx_pad_provider_like"}) {
        EXPECT_NE(unit->queryLike(name), nullptr) << name;
        EXPECT_NE(unit->queryLike(name), self) << name;
    }
    auto* pads = face<Tarvo::tx_pad_provider_like>("tx_pad_provider_like")->getTxPads();
    // The transmit pad set exposes the producer face at the same address that queryLike returns,
    // and does not expose the unit face at all.
    EXPECT_EQ(static_cast<void*>(pads->get("anpr_track_producer_like")), unit->queryLike("anpr_track_producer_like"));
    EXPECT_EQ(pads->get("unit_like"), nullptr);

    auto* producer = face<Tarvo::anpr_track_producer_like>("anpr_track_producer_like");
    // A null consumer still returns true, but it is logged as a level-2 failure.
    EXPECT_TRUE(producer->setupAnprTrackProducer(nullptr));
    EXPECT_TRUE(log.has(2, "setupAnprTrackProducer", "fail: handler is not provided")) << log.dump();
}

// An independent host calls by slot: the producer face's table holds
// setupAnprTrackProducer, getTxPads, doDataWork; the unit face's table
// continues after the worker operations with onTrack, link, collectStats.
TEST_F(MmrLifecycle, OperationsSitInTheirSlots)
{
    ASSERT_TRUE(create());
    void* producer = unit->queryLike("anpr_track_producer_like");
    // The first word of each face object is read as its table of entries, and each entry is called
    // with the face itself as the first argument. Slot 3 must return the same set as getTxPads,
    // and slot 2 must accept a consumer.
    void** producerSlots = *static_cast<void***>(producer);
    using get_tx_pads = Tarvo::set_like* (*)(void*);
    EXPECT_EQ(reinterpret_cast<get_tx_pads>(producerSlots[3])(producer),
              face<Tarvo::tx_pad_provider_like>("tx_pad_provider_like")->getTxPads());
    using setup_producer = bool (*)(void*, Tarvo::track_consumer_like*);
    EXPECT_TRUE(reinterpret_cast<setup_producer>(producerSlots[2])(producer, &recorder));

    void* self = unit->queryLike("unit_like");
    void** unitSlots = *static_cast<void***>(self);
    using on_track = void (*)(void*, Tarvo::blob_like*);
    const blob_ptr report = Report({.stat = 1});
    // The report goes in through slot 14 before any link exists, and slot 15 then links the
    // statistics only. The collected queue of [1,0] shows one report counted and none dropped.
    reinterpret_cast<on_track>(unitSlots[14])(self, report.get());
    using link_fn = bool (*)(void*, Tarvo::set_like*);
    plenar_host::link_set onlyStats{{"stats_collector_like", &stats}};
    EXPECT_TRUE(reinterpret_cast<link_fn>(unitSlots[15])(self, &onlyStats));
    EXPECT_EQ(collect(), std::vector<std::string>{R"({"type":"mmr","name":"mm-1","stat":{"queue":[1,0]}})"});
}

TEST_F(MmrLifecycle, LinkingReportsWhatWasLinked)
{
    ASSERT_TRUE(create());
    auto* rx = face<Tarvo::rx_pad_provider_like>("rx_pad_provider_like");

    log.clear();
    plenar_host::link_set empty;
    // A set holding nothing the unit knows makes link return false and log nothing.
    EXPECT_FALSE(rx->link(&empty));
    EXPECT_TRUE(log.lines().empty()) << log.dump();

    plenar_host::link_set onlyStats{{"stats_collector_like", &stats}};
    EXPECT_TRUE(rx->link(&onlyStats));
    EXPECT_TRUE(log.has(4, "link", "[mm-1] done: setupStatsCollector")) << log.dump();

    // A collector that refuses providers does not make link fail, because the producer still got
    // linked; the refusal is only logged at level 2.
    plenar_host::stats_collector refusing;
    refusing.refuseProviders(true);
    plenar_host::link_set both{{"anpr_track_producer_like", &source}, {"stats_collector_like", &refusing}};
    EXPECT_TRUE(rx->link(&both));
    EXPECT_TRUE(log.has(4, "link", "[mm-1] done: setupAnprTrackProducer")) << log.dump();
    EXPECT_TRUE(log.has(2, "link", "[mm-1] fail: setupStatsCollector")) << log.dump();
}

TEST_F(MmrLifecycle, ThreeSetupsBeforeStartupQueueTwoAndRefuseTheThird)
{
    ASSERT_TRUE(create());
    // Before startup the setup queue holds two requests. The third is answered kS_BUSY at once, on
    // the calling thread.
    for (int i = 0; i < 3; ++i)
        unit->setup(&actions, "ignored");
    ASSERT_EQ(actions.results(identity()), std::vector<int>{Tarvo::kS_BUSY});
    EXPECT_EQ(actions.notices()[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(log.has(2, "doSetupAbort", "[mm-1] done (queue overflow)")) << log.dump();

    // A null handler is refused at level 1 and records no result. The list below therefore holds
    // only the three earlier setups.
    unit->setup(nullptr, "{}");
    EXPECT_TRUE(log.has(1, "setup", "[mm-1] fail: kS_INVALID_PARAMS (aHandler)")) << log.dump();

    unit->startup(&units);
    // Startup runs the two queued setups, so the results become BUSY, OK, OK in the order the
    // calls were made.
    ASSERT_TRUE(actions.waitActionDone(identity(), kWait, 3));
    EXPECT_EQ(actions.results(identity()), (std::vector<int>{Tarvo::kS_BUSY, Tarvo::kS_OK, Tarvo::kS_OK}));
}

TEST_F(MmrLifecycle, StartupTwiceShutdownTwiceAndRestart)
{
    start();
    plenar_host::unit_handler second;
    // A second startup while the worker thread is still joinable fails. The failure is reported to
    // the first handler, and the second handler hears nothing.
    unit->startup(&second);
    EXPECT_TRUE(log.has(1, "startup", "[mm-1] fail: kS_INVALID_OPERATION (thread is joinable)")) << log.dump();
    EXPECT_EQ(units.failures(identity()), std::vector<int>{Tarvo::kS_INVALID_OPERATION});
    EXPECT_TRUE(second.notices().empty());

    unit->shutdown();
    EXPECT_EQ(units.count(unit_notice_kind::stopped, identity()), 1u);
    // A second shutdown finds no joinable thread and only logs. The stopped notice stays at one.
    unit->shutdown();
    EXPECT_TRUE(log.has(2, "shutdown", "[mm-1] fail: kS_INVALID_OPERATION (thread is not joinable)")) << log.dump();

    // After a shutdown the unit can start again; this is the second started notice for the same
    // identity.
    unit->startup(&units);
    ASSERT_TRUE(units.waitStarted(identity(), kWait, 2));
    ASSERT_TRUE(feed(Report({.stat = 1}).get(), 1)) << "the restarted unit works";
}

TEST_F(MmrLifecycle, DestroyWithoutShutdownStopsTheWorkerFirst)
{
    start();
    // The identity is saved first because the unit pointer is invalid after destroy. std::exchange
    // nulls the fixture's pointer so teardown does not destroy the unit twice.
    Tarvo::like* id = identity();
    std::exchange(unit, nullptr)->destroy();
    EXPECT_EQ(units.count(unit_notice_kind::stopped, id), 1u);
}

TEST_F(MmrLifecycle, NineReportsBeforeStartupKeepTheLastEight)
{
    ASSERT_TRUE(create());
    linkAll();
    std::vector<blob_ptr> sent;
    // The queue holds eight reports. The ninth emit drops the oldest (ts 1) and logs one overflow,
    // so the statistics read [9,1]. After startup sent[1] to sent[8] arrive as the same objects,
    // in order.
    for (std::uint64_t ts = 1; ts <= 9; ++ts) {
        sent.push_back(Report({.ts = ts, .stat = 1}));
        source.emit(sent.back().get());
    }
    EXPECT_EQ(log.count(2, "doDataAbort", "[mm-1] done (queue overflow)"), 1u) << log.dump();
    EXPECT_EQ(collect(), std::vector<std::string>{R"({"type":"mmr","name":"mm-1","stat":{"queue":[9,1]}})"});

    unit->startup(&units);
    ASSERT_TRUE(recorder.waitCount(plenar_host::event_kind::track, 8, kWait));
    const auto got = received();
    ASSERT_EQ(got.size(), 8u);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].get(), sent[i + 1].get()) << "start reports pass unchanged, in order";
}

TEST_F(MmrLifecycle, ANullReportIsIgnored)
{
    ASSERT_TRUE(create());
    // A null report is logged and not counted, which is why the later statistics read [0,0].
    face<Tarvo::track_consumer_like>("track_consumer_like")->onTrack(nullptr);
    EXPECT_TRUE(log.has(2, "onTrack", "[mm-1] fail: kS_INVALID_PARAMS (track)")) << log.dump();
    linkAll();
    EXPECT_EQ(collect(), std::vector<std::string>{R"({"type":"mmr","name":"mm-1","stat":{"queue":[0,0]}})"});
}

// A consumer that throws while the unit emits: the worker logs it and goes
// on with the next report.
class throwing_consumer final : public Tarvo::track_consumer_like {
public:
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }
    void onTrack(Tarvo::blob_like* report) override
    {
        // Only the report with ts 1 makes it throw, so the worker can be seen carrying on with the
        // next report.
        if (report->getTs() == 1)
            throw std::runtime_error("consumer fault");
    }
};

TEST_F(MmrLifecycle, AnExceptionInATaskIsLoggedAndTheNextReportStillFlows)
{
    throwing_consumer thrower;
    ASSERT_TRUE(create());
    face<Tarvo::anpr_track_producer_like>("anpr_track_producer_like")->setupAnprTrackProducer(&thrower);
    linkAll(); // the recorder comes after the thrower
    unit->startup(&units);
    // The report with ts 1 is not waited for. The thrower is subscribed before the recorder, so
    // its exception ends that emit before the report reaches the recorder, and the recorder sees
    // only ts 2.
    source.emit(Report({.ts = 1, .stat = 1}).get());
    ASSERT_TRUE(feed(Report({.ts = 2, .stat = 1}).get(), 1));
    EXPECT_EQ(recorder.timestamps(plenar_host::event_kind::track), std::vector<std::uint64_t>{2});
    EXPECT_TRUE(log.has(1, "doManyWork", "fail: exception <consumer fault>")) << log.dump();
}

TEST_F(MmrLifecycle, AConsumerSubscribedTwiceReceivesEachReportOnce)
{
    start();
    auto* producer = face<Tarvo::anpr_track_producer_like>("anpr_track_producer_like");
    // Subscribing the same consumer again returns true but adds nothing. The recorder gets {1, 2},
    // not each report twice.
    EXPECT_TRUE(producer->setupAnprTrackProducer(&recorder)); // linkAll subscribed it already
    ASSERT_TRUE(feed(Report({.ts = 1, .stat = 1}).get(), 1));
    ASSERT_TRUE(feed(Report({.ts = 2, .stat = 1}).get(), 2));
    EXPECT_EQ(recorder.timestamps(plenar_host::event_kind::track), (std::vector<std::uint64_t>{1, 2}));
}

// Chained make/model units: linking the second to the first twice leaves
// one subscription.
TEST_F(MmrLifecycle, LinkingToTheSameProducerTwiceLeavesOneSubscription)
{
    start();
    // The second unit comes from the node factory and is linked twice through the first unit's
    // chained transmit pads.
    Tarvo::unit_like* second = nodeFactory()->createUnit("mmr~mmr", "mm-2", MmrConf().c_str());
    ASSERT_NE(second, nullptr);
    auto* pads = face<Tarvo::tx_pad_provider_like>("tx_pad_provider_like")->getTxPads();
    plenar_host::link_set links;
    links.chain(pads);
    auto* rx = static_cast<Tarvo::rx_pad_provider_like*>(second->queryLike("rx_pad_provider_like"));
    EXPECT_TRUE(rx->link(&links));
    EXPECT_TRUE(rx->link(&links));
    plenar_host::blob_recorder tail(true);
    auto* secondPads = static_cast<Tarvo::tx_pad_provider_like*>(second->queryLike("tx_pad_provider_like"));
    static_cast<Tarvo::anpr_track_producer_like*>(secondPads->getTxPads()->get("anpr_track_producer_like"))
        ->setupAnprTrackProducer(&tail);
    plenar_host::unit_handler secondUnits;
    second->startup(&secondUnits);

    source.emit(Report({.ts = 1, .stat = 1}).get());
    source.emit(Report({.ts = 2, .stat = 1}).get());
    ASSERT_TRUE(tail.waitCount(plenar_host::event_kind::track, 2, kWait));
    // Producers first: the first unit stops feeding the second before it goes.
    unit->shutdown();
    unit->destroy();
    unit = nullptr;
    second->shutdown();
    // Each report reached the tail exactly once, which shows that the duplicate link left a single
    // subscription.
    EXPECT_EQ(tail.timestamps(plenar_host::event_kind::track), (std::vector<std::uint64_t>{1, 2}));
    second->destroy();
}

} // namespace
} // namespace mmr_testing
