// Making an ANPR unit and the faces it shows: Unit__Create's refusals, the
// interface names it answers, its identity and its transmit pads, and the
// slot order of the two interfaces only this unit implements.
#include "../../src/unit/unit_create.h"
#include "unit_conf_kit.h"

#include "plenar_testing/log_capture.h"
#include "plenar_testing/vtable_slot.h"
#include "tarvo/alarm_logger_like.h"
#include "tarvo/anpr_scene_producer_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/set_like.h"
#include "tarvo/tx_pad_provider_like.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

using plenar_testing::log_capture;
using Tarvo::Support::AnprUnit::Unit__Create;

const char* const kConf = unit_testing::kUnitConf;

// The same with templates no engine can be made for.
std::string ConfWithoutTemplates()
{
    // The base configuration must contain ["ru"]. Otherwise find returns npos and replace throws
    // std::out_of_range. The 6 is the length of that text, which is replaced by an empty list.
    std::string conf = kConf;
    conf.replace(conf.find(R"(["ru"])"), 6, "[]");
    return conf;
}

// Lets unique_ptr end a unit through destroy() instead of delete.
struct unit_closer {
    void operator()(Tarvo::unit_like* unit) const noexcept { unit->destroy(); }
};
using unit_ptr = std::unique_ptr<Tarvo::unit_like, unit_closer>;

using plenar_testing::kIsInterface;
using plenar_testing::SlotOf;

static_assert(kIsInterface<Tarvo::anpr_scene_producer_like>);
static_assert(kIsInterface<Tarvo::alarm_logger_like>);

TEST(AnprUnitCreate, TheUnitsOwnInterfacesKeepTheirSlots)
{
    // Pins each setup method to vtable slot 2 of its interface, so reordering the virtual methods
    // of either interface fails here.
    EXPECT_EQ(SlotOf(&Tarvo::anpr_scene_producer_like::setupAnprSceneProducer), 2u);
    EXPECT_EQ(SlotOf(&Tarvo::alarm_logger_like::setupAlarmLogger), 2u);
}

TEST(AnprUnitCreate, AUnitAnswersEveryFaceAndIsKnownByItsTrackProducer)
{
    log_capture log;
    unit_ptr unit(Unit__Create("cam-1", kConf));
    ASSERT_TRUE(unit) << log.dump();
    EXPECT_STREQ(unit->getName(), "cam-1");

    // The "like" face is the unit's identity. It is the track producer face, and it differs from
    // the unit_like pointer.
    void* identity = unit->queryLike("like");
    EXPECT_EQ(identity, unit->queryLike("anpr_track_producer_like"));
    EXPECT_NE(identity, static_cast<void*>(unit.get())) << "the identity is not the unit_like face";
    EXPECT_EQ(unit->queryLike("unit_like"), static_cast<void*>(unit.get()));
    EXPECT_EQ(unit->queryLike("destroyable_like"), static_cast<void*>(unit.get()));
    // Each name must answer non-null, the const and non-const queries must agree, and asking any
    // face for "like" must lead back to the same identity.
    for (const char* name : {"anpr_track_producer_like", "anpr_scene_producer_like", "media_consumer_like",
                             "media_source_handler_like", "alarm_consumer_like", "alarm_logger_like", "unit_like",
                             "destroyable_like", "rx_pad_provider_like", "tx_pad_provider_like", "like"}) {
        void* face = unit->queryLike(name);
        EXPECT_NE(face, nullptr) << name;
        EXPECT_EQ(unit->queryConstLike(name), face) << name;
        // Every face gives the same answers.
        EXPECT_EQ(static_cast<Tarvo::like*>(face)->queryLike("like"), identity) << name;
    }
    // A null name, an unknown name and a case-changed name all give null, so name matching is
    // case-sensitive.
    EXPECT_EQ(unit->queryLike(nullptr), nullptr);
    EXPECT_EQ(unit->queryLike("set_like"), nullptr);
    EXPECT_EQ(unit->queryLike("LIKE"), nullptr);
    EXPECT_EQ(unit->queryLike("stats_provider_like"), nullptr) << "the statistics provider is a separate object";

    // Rebuilds the expected level-4 creation log line, which prints the unit pointer in uppercase
    // hex through %lX.
    char text[128];
    std::snprintf(text, sizeof text, "done: Unit__Create (name:cam-1, self:%lX)",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(unit.get())));
    EXPECT_TRUE(log.has(4, "Unit__Create", text)) << log.dump();
}

TEST(AnprUnitCreate, TheTransmitPadsHandOutTheUnitsProducerFaces)
{
    unit_ptr unit(Unit__Create("cam-1", kConf));
    ASSERT_TRUE(unit);
    auto* provider = static_cast<Tarvo::tx_pad_provider_like*>(unit->queryLike("tx_pad_provider_like"));
    Tarvo::set_like* pads = provider->getTxPads();
    ASSERT_NE(pads, nullptr);
    // A second call must return the same set, not a new one.
    EXPECT_EQ(provider->getTxPads(), pads);
    // Exactly the three producer faces are pads, and each maps to the same pointer queryLike
    // returns. Consumer and unit faces are absent.
    for (const char* name : {"anpr_track_producer_like", "anpr_scene_producer_like", "alarm_logger_like"})
        EXPECT_EQ(static_cast<void*>(pads->get(name)), unit->queryLike(name)) << name;
    EXPECT_EQ(pads->get("unit_like"), nullptr);
    EXPECT_EQ(pads->get("media_consumer_like"), nullptr);
    EXPECT_EQ(pads->get(nullptr), nullptr);
}

TEST(AnprUnitCreate, ProducerSetUpsAnswerTrueAndANullConsumerChangesNothing)
{
    log_capture log;
    unit_ptr unit(Unit__Create("cam-1", kConf));
    ASSERT_TRUE(unit);
    auto* tracks = static_cast<Tarvo::anpr_track_producer_like*>(unit->queryLike("anpr_track_producer_like"));
    auto* scenes = static_cast<Tarvo::anpr_scene_producer_like*>(unit->queryLike("anpr_scene_producer_like"));
    auto* logger = static_cast<Tarvo::alarm_logger_like*>(unit->queryLike("alarm_logger_like"));
    // A null consumer still returns true. The track and scene setups log a level-2 "handler is not
    // provided" line; the logger setup has no such line checked.
    EXPECT_TRUE(tracks->setupAnprTrackProducer(nullptr));
    EXPECT_TRUE(scenes->setupAnprSceneProducer(nullptr));
    EXPECT_TRUE(logger->setupAlarmLogger(nullptr));
    EXPECT_TRUE(log.has(2, "setupAnprTrackProducer", "fail: handler is not provided")) << log.dump();
    EXPECT_TRUE(log.has(2, "setupAnprSceneProducer", "fail: handler is not provided")) << log.dump();
}

struct refusal {
    const char* what;
    const char* conf;
    std::vector<plenar_testing::log_line> lines; // each must be logged
};

// A text the reader cannot even parse is refused like a rejected document,
// inside Unit__Create: nothing is thrown at the caller.
TEST(AnprUnitCreate, ABadConfigurationGivesNoUnit)
{
    const std::string noTemplates = ConfWithoutTemplates();
    // Rows fail at different stages. A null text fails the parameter check and then unpacking.
    // "{stream:" fails parsing. "{}" is rejected at #/stream. The template-less text unpacks, but
    // engine creation fails and Unit__Create reports it as a caught exception.
    const refusal cases[] = {
        {"null text", nullptr,
         {{1, "Unit__Create", "fail: kS_INVALID_PARAMS (conf)"}, {1, "Unit__Create", "fail: Json__upackAnprConf"}}},
        {"not JSON", "{stream:", {{1, "Unit__Create", "fail: Json__upackAnprConf"}}},
        {"rejected document", "{}",
         {{1, "Json__upackAnprConf", "fail: param <#/stream> has invalid value"},
          {1, "Unit__Create", "fail: Json__upackAnprConf"}}},
        {"no engine for it", noTemplates.c_str(),
         {{1, "resetEngine", "fail: Engine__Create"}, {1, "Unit__Create", "fail: exception <std::exception>"}}},
    };
    for (const auto& c : cases) {
        log_capture log;
        Tarvo::unit_like* unit = nullptr;
        EXPECT_NO_THROW(unit = Unit__Create("cam-1", c.conf)) << c.what;
        EXPECT_EQ(unit, nullptr) << c.what;
        for (const auto& line : c.lines)
            EXPECT_TRUE(log.has(line.level, line.function, line.message)) << c.what << ": " << line.message << "\n"
                                                                         << log.dump();
        // Destroys a unit that a case should not have produced, so one failure does not leak into
        // the next case.
        if (unit != nullptr)
            unit->destroy();
    }
}

TEST(AnprUnitCreate, ANullNameGivesNoUnit)
{
    log_capture log;
    // A null name is refused at level 1 even with a valid configuration.
    EXPECT_EQ(Unit__Create(nullptr, kConf), nullptr);
    EXPECT_TRUE(log.has(1, "Unit__Create", "fail: kS_INVALID_PARAMS (name)")) << log.dump();
}

TEST(AnprUnitCreate, DestroyingAUnitThatNeverRanLogsItsTeardown)
{
    Tarvo::unit_like* unit = Unit__Create("cam-1", kConf);
    ASSERT_NE(unit, nullptr);
    log_capture log;
    unit->destroy();
    // The unit was never started, so the destructor finds no joinable thread and logs that at
    // level 2, yet it still runs detach-all to completion.
    EXPECT_TRUE(log.has(4, "~anpr_unit", "exec: join thread")) << log.dump();
    EXPECT_TRUE(log.has(2, "~anpr_unit", "fail: thread is not joinable")) << log.dump();
    EXPECT_TRUE(log.has(4, "~anpr_unit", "exec: detach-all")) << log.dump();
    EXPECT_TRUE(log.has(4, "~anpr_unit", "done: detach-all")) << log.dump();
}

} // namespace
