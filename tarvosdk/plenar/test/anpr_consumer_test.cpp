// The track consumer framework: reports queued before startup with the
// oldest dropped, the counters in the statistics line, linking to a producer
// and a collector, and the faces and slots peers rely on.
#include "unit_kit.h"

#include "plenar_host/link_set.h"
#include "plenar_host/stats_collector.h"
#include "plenar_host/unit_handler.h"
#include "plenar_testing/log_capture.h"
#include "plenar_testing/vtable_slot.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/query_faces.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace unit_testing {
namespace {

using namespace std::chrono_literals;
using consumer = Tarvo::Support::anpr_track_consumer_unit<test_stats>;

TEST(AnprConsumer, SlotsContinueAfterTheWorkOperations)
{
    // Pins onTrack, link and collectStats to slots 14, 15 and 16, so peers built against that
    // layout keep calling the right functions.
    plenar_testing::ExpectSlots({
        SLOT(consumer, onTrack, 14),
        SLOT(consumer, link, 15),
        SLOT(consumer, collectStats, 16),
    });
}

// A producer that accepts or refuses subscriptions and remembers them.
class fake_producer final : public Tarvo::anpr_track_producer_like {
public:
    explicit fake_producer(bool accept) : mAccept(accept) {}
    const void* queryConstLike(const char* name) const override { return QueryFaces(this, name, kFaces); }
    void* queryLike(const char* name) override { return QueryFacesMutable(this, name, kFaces); }
    // The consumer is recorded whether or not the subscription is accepted; mAccept alone decides
    // the answer.
    bool setupAnprTrackProducer(Tarvo::track_consumer_like* c) override
    {
        subscribed.push_back(c);
        return mAccept;
    }
    std::vector<Tarvo::track_consumer_like*> subscribed;

private:
    // Both names resolve to the producer view, so a link_set entry is found under either.
    static constexpr Tarvo::Support::face_entry<fake_producer> kFaces[] = {
        {"anpr_track_producer_like", &Tarvo::Support::face_of<fake_producer, Tarvo::anpr_track_producer_like>},
        {"like", &Tarvo::Support::face_of<fake_producer, Tarvo::anpr_track_producer_like>},
    };
    const bool mAccept;
};

class AnprConsumerTest : public ::testing::Test {
protected:
    ~AnprConsumerTest() override
    {
        // Providers are removed before the unit is destroyed, so the collector keeps no pointer
        // into a deleted unit.
        stats.clearProviders();
        unit->destroy();
    }
    // The unit's identity as peers see it, through its "like" face.
    Tarvo::like* id() { return static_cast<Tarvo::like*>(unit->queryLike("like")); }

    plenar_testing::log_capture log;
    plenar_host::stats_collector stats;
    plenar_host::unit_handler units;
    // The unit is created with new and released only through destroy, as a host would release it.
    test_unit* unit = new test_unit("mm-1");
};

TEST_F(AnprConsumerTest, NineReportsBeforeStartupKeepTheLastEight)
{
    // The live blob count is taken first so the later checks are relative to blobs other tests
    // left alive.
    const long live = Tarvo::Support::Internal::BlobLiveCount();
    std::vector<std::uint64_t> seen; // read after the worker is joined
    std::promise<void> lastRan;
    unit->onData = [&](Tarvo::Support::unit_base::data_task& t) {
        seen.push_back(t.blob()->getTs());
        if (t.blob()->getTs() == 9)
            lastRan.set_value();
    };
    // No startup has happened, so nothing is consumed. The test expects an eight-task data queue,
    // so the ninth report drops the oldest one, ts 1.
    for (std::uint64_t ts = 1; ts <= 9; ++ts)
        unit->onTrack(Report(ts).get());
    EXPECT_EQ(unit->queued(Tarvo::Support::unit_base::kDataQueue), 8u);
    EXPECT_EQ(unit->offeredCount(), 9u);
    EXPECT_EQ(unit->droppedCount(), 1u);
    EXPECT_EQ(unit->lastTs(), 9u);
    // The overflow is logged exactly once, by doDataAbort, at level 2.
    EXPECT_EQ(log.count(2, "doDataAbort", "[mm-1] done (queue overflow)"), 1u) << log.dump();
    // Eight blobs stay alive, one per queued report; the dropped report's blob is already
    // released.
    EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), live + 8) << "the dropped report was released";

    plenar_host::link_set links{{"stats_collector_like", &stats}};
    ASSERT_TRUE(unit->link(&links));
    stats.collectNow();
    // The queue pair reads [9,1]: the first count is all nine offered reports, not the eight still
    // queued.
    EXPECT_EQ(stats.lines(), std::vector<std::string>{R"({"type":"test","name":"mm-1","stat":{"queue":[9,1]}})"});

    // Startup lets the worker drain the queued reports; the future waits for ts 9, the last one.
    unit->startup(&units);
    ASSERT_EQ(lastRan.get_future().wait_for(20s), std::future_status::ready);
    unit->shutdown();
    // seen is read only after shutdown has joined the worker, so it needs no lock. ts 1 is absent
    // because it was dropped before startup.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    // Once the reports are processed, every blob they held is released.
    EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), live);
}

TEST_F(AnprConsumerTest, ANullReportIsIgnored)
{
    // A null report is logged and neither counted nor queued.
    unit->onTrack(nullptr);
    EXPECT_TRUE(log.has(2, "onTrack", "[mm-1] fail: kS_INVALID_PARAMS (track)")) << log.dump();
    EXPECT_EQ(unit->offeredCount(), 0u);
    EXPECT_EQ(unit->queued(Tarvo::Support::unit_base::kDataQueue), 0u);
}

TEST_F(AnprConsumerTest, LinkReportsWhatWasLinked)
{
    plenar_host::link_set empty;
    // An empty link set links nothing and writes no log line.
    EXPECT_FALSE(unit->link(&empty));
    EXPECT_TRUE(log.lines().empty()) << log.dump();

    plenar_host::link_set onlyStats{{"stats_collector_like", &stats}};
    EXPECT_TRUE(unit->link(&onlyStats));
    EXPECT_TRUE(log.has(4, "link", "[mm-1] done: setupStatsCollector")) << log.dump();

    log.clear();
    fake_producer refusingProducer(false);
    plenar_host::link_set refused{{"anpr_track_producer_like", &refusingProducer}};
    // A producer that refuses the subscription makes link answer false, again without a log line.
    EXPECT_FALSE(unit->link(&refused));
    EXPECT_TRUE(log.lines().empty()) << log.dump();

    fake_producer producer(true);
    plenar_host::stats_collector refusing;
    refusing.refuseProviders(true);
    plenar_host::link_set both{{"anpr_track_producer_like", &producer}, {"stats_collector_like", &refusing}};
    // Link answers true because the producer subscription succeeds, even though the collector
    // refuses. Each outcome is logged at its own level.
    EXPECT_TRUE(unit->link(&both));
    EXPECT_TRUE(log.has(4, "link", "[mm-1] done: setupAnprTrackProducer")) << log.dump();
    EXPECT_TRUE(log.has(2, "link", "[mm-1] fail: setupStatsCollector")) << log.dump();
    ASSERT_EQ(producer.subscribed.size(), 1u);
    // The producer is given the unit's track_consumer_like face, not its unit address.
    EXPECT_EQ(static_cast<void*>(producer.subscribed[0]), unit->queryLike("track_consumer_like"));
}

TEST_F(AnprConsumerTest, FacesResolveToTheirSubObjectsAndTheIdentityIsTheUnit)
{
    // "unit_like", "like" and "destroyable_like" share one address, the unit identity. The other
    // faces are sub-objects at different addresses.
    void* self = unit->queryLike("unit_like");
    EXPECT_EQ(unit->queryLike("like"), self);
    EXPECT_EQ(unit->queryLike("destroyable_like"), self);
    for (const char* name : {"track_consumer_like", "stats_provider_like", "rx_pad_provider_like"}) {
        EXPECT_NE(unit->queryLike(name), nullptr) << name;
        EXPECT_NE(unit->queryLike(name), self) << name;
    }
    // A face the unit lacks and a null name both give null.
    EXPECT_EQ(unit->queryLike("anpr_track_producer_like"), nullptr);
    EXPECT_EQ(unit->queryLike(nullptr), nullptr);
}

} // namespace
} // namespace unit_testing
