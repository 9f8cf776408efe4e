/*
 * Tests the WAGA event blob: a builder from the fixture's factory is set up with seventeen values,
 * built, and read back through a waga_event_reader_like face. Each test gets a fresh fixture, so
 * it has its own factory, and newBuilder gives each case its own builder. The tests cover three
 * things. Every value must come back through its own getter. A null text must be refused with
 * kS_INVALID_PARAMS and exactly one log line naming the first null argument, leaving the built
 * event at defaults. A refused setup must not stop a later valid one.
 */
#include "../blob_probe.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/waga_event_like.h"

#include <plenar_testing/log_capture.h>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;
using Tarvo::waga_event_builder_like;

// The seventeen setup arguments, each value distinct so a getter that reads
// the wrong field shows.
struct event_args {
    std::uint64_t eventId = 0x1122334455667788ull;
    std::uint32_t eventDur = 1500;
    const char* vrpProvider = "kov";
    const char* vrpFront = "1AB2345";
    const char* vrpBack = "1AB2346";
    const char* axleLayout = "1-2-2";
    const char* laneName = "lane A";
    std::int8_t vrpFrontW = -7;
    std::int8_t vrpBackW = 99;
    std::uint32_t vehicleSpeed = 81;
    std::uint32_t vehicleClass = 4;
    std::uint32_t axleCount = 5;
    std::uint32_t vehicleWeight = 40000;
    std::uint32_t sizeH = 3900;
    std::uint32_t sizeW = 2550;
    std::uint32_t sizeL = 16500;
    std::int32_t laneTemp = -12;

    // Passes the fields in setup's argument order, which is not their declaration order: the two
    // int8 values come after laneName. Returns setup's status unchanged.
    int apply(waga_event_builder_like* b) const
    {
        return b->setup(eventId, eventDur, vrpProvider, vrpFront, vrpBack, axleLayout, laneName, vrpFrontW, vrpBackW,
                        vehicleSpeed, vehicleClass, axleCount, vehicleWeight, sizeH, sizeW, sizeL, laneTemp);
    }
};

class WagaEvent : public BlobTest {
protected:
    destroyable_ptr<blob_builder_like> newBuilder()
    {
        auto* events = face<Tarvo::waga_event_factory_like>(factory.get(), "waga_event_factory_like");
        // The first argument, 777, is what getEventTs later returns; setup never supplies the
        // timestamp.
        return destroyable_ptr<blob_builder_like>(events->createWagaEventBuilder(777, "r", "WAGA/EVENT"));
    }

    destroyable_ptr<Tarvo::destroyable_like> factory{Tarvo::Support::BlobCreateWagaEventFactory()};
};

TEST_F(WagaEvent, EveryValueComesBackThroughItsOwnGetter)
{
    auto builder = newBuilder();
    auto* setup = builderFace<waga_event_builder_like>(builder.get(), "waga_event_builder_like");
    const event_args a;
    // ASSERT rather than EXPECT, so the getters are not checked against a refused setup.
    ASSERT_EQ(a.apply(setup), Tarvo::kS_OK);
    blob_ptr event = own(builder->build());
    auto* r = embeddedReader<Tarvo::waga_event_reader_like>(event.get(), "waga_event_reader_like");
    EXPECT_EQ(r->getEventId(), a.eventId);
    EXPECT_EQ(r->getEventTs(), 777u);
    EXPECT_EQ(r->getEventDur(), a.eventDur);
    EXPECT_STREQ(r->getVrpProvider(), a.vrpProvider);
    EXPECT_STREQ(r->getVrpFront(), a.vrpFront);
    EXPECT_EQ(r->getVrpFrontW(), a.vrpFrontW);
    EXPECT_STREQ(r->getVrpBack(), a.vrpBack);
    EXPECT_EQ(r->getVrpBackW(), a.vrpBackW);
    EXPECT_EQ(r->getVehicleSpeed(), a.vehicleSpeed);
    EXPECT_EQ(r->getVehicleWeight(), a.vehicleWeight);
    EXPECT_EQ(r->getVehicleClass(), a.vehicleClass);
    EXPECT_STREQ(r->getAxleLayout(), a.axleLayout);
    EXPECT_EQ(r->getAxleCount(), a.axleCount);
    EXPECT_EQ(r->getSizeH(), a.sizeH);
    EXPECT_EQ(r->getSizeW(), a.sizeW);
    EXPECT_EQ(r->getSizeL(), a.sizeL);
    EXPECT_STREQ(r->getLaneName(), a.laneName);
    EXPECT_EQ(r->getLaneTemp(), a.laneTemp);
}

TEST_F(WagaEvent, MissingTextsAreRefusedInOrderAndStoreNothing)
{
    struct row {
        const char* name;
        event_args args;
        const char* message;
    };
    // Copies the default arguments and nulls one text field through a pointer-to-member. Each such
    // row then differs from valid input in that one field only.
    auto without = [](const char* event_args::*field) {
        event_args a;
        a.*field = nullptr;
        return a;
    };
    event_args allNull;
    // All five texts are null; the row expects aVrpFront, so vrpFront is checked before any other
    // text.
    allNull.vrpFront = allNull.vrpBack = allNull.axleLayout = allNull.vrpProvider = allNull.laneName = nullptr;
    // vrpBack and axleLayout are both null; the row expects aVrpBack, so back is checked before
    // the axle layout.
    event_args backAndAxle = without(&event_args::vrpBack);
    backAndAxle.axleLayout = nullptr;
    const row rows[] = {
        {"front", without(&event_args::vrpFront), "fail: kS_INVALID_PARAMS (aVrpFront)"},
        {"back", without(&event_args::vrpBack), "fail: kS_INVALID_PARAMS (aVrpBack)"},
        {"axles", without(&event_args::axleLayout), "fail: kS_INVALID_PARAMS (anAxleLayout)"},
        {"back before axles", backAndAxle, "fail: kS_INVALID_PARAMS (aVrpBack)"},
        {"front first", allNull, "fail: kS_INVALID_PARAMS (aVrpFront)"},
        // Provider and lane name cannot be copied from null either; they used
        // to throw std::logic_error out of setup.
        {"provider", without(&event_args::vrpProvider), "fail: kS_INVALID_PARAMS (aVrpProvider)"},
        {"lane", without(&event_args::laneName), "fail: kS_INVALID_PARAMS (aLaneName)"},
    };
    for (const auto& r : rows) {
        auto builder = newBuilder();
        auto* setup = face<waga_event_builder_like>(builder.get(), "waga_event_builder_like");
        // Made inside the loop so each row sees only its own lines; the size check below then
        // means exactly one refusal line per row.
        plenar_testing::log_capture log;
        int status = Tarvo::kS_OK;
        EXPECT_NO_THROW(status = r.args.apply(setup)) << r.name;
        EXPECT_EQ(status, Tarvo::kS_INVALID_PARAMS) << r.name;
        EXPECT_TRUE(log.has(1, "setup", r.message)) << r.name << "\n" << log.dump();
        EXPECT_EQ(log.lines().size(), 1u) << r.name;
        // Builds even though setup was refused. The reader must show defaults (id 0, empty front
        // text, temperature 0), proving no field of the refused call was stored.
        blob_ptr event = own(builder->build());
        auto* reader = face<Tarvo::waga_event_reader_like>(event->createReader(), "waga_event_reader_like");
        EXPECT_EQ(reader->getEventId(), 0u) << r.name;
        EXPECT_STREQ(reader->getVrpFront(), "") << r.name;
        EXPECT_EQ(reader->getLaneTemp(), 0) << r.name;
    }
}

TEST_F(WagaEvent, ValidSetupAfterARefusedOne)
{
    auto builder = newBuilder();
    auto* setup = face<waga_event_builder_like>(builder.get(), "waga_event_builder_like");
    // Only vrpBack is null, so this setup is refused on the same builder the valid call then uses.
    event_args bad;
    bad.vrpBack = nullptr;
    EXPECT_EQ(bad.apply(setup), Tarvo::kS_INVALID_PARAMS);
    event_args good;
    // The valid call differs from the defaults only in vrpBack, so reading "9Z99999" back shows
    // that the second call's values were the ones stored.
    good.vrpBack = "9Z99999";
    EXPECT_EQ(good.apply(setup), Tarvo::kS_OK);
    blob_ptr event = own(builder->build());
    auto* reader = face<Tarvo::waga_event_reader_like>(event->createReader(), "waga_event_reader_like");
    EXPECT_STREQ(reader->getVrpBack(), "9Z99999");
    EXPECT_EQ(reader->getAxleCount(), good.axleCount);
}

} // namespace
