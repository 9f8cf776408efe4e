// The seat-belt deliverable itself: what it exports, the one unit type it
// registers, and what it leaves to the process's libraries.
#include "sbr_plugin_kit.h"

#include "plenar_testing/dynamic_symbols.h"
#include "tarvo/tx_pad_provider_like.h"

#include <set>
#include <string>

namespace sbr_testing {
namespace {

// Lists the deliverable's dynamic symbols with the tool named by PLENAR_NM, filtered by the given
// option.
std::set<std::string> DynamicSymbols(const std::string& options)
{
    return plenar_testing::DynamicSymbols(PLENAR_NM, PLENAR_SBR_PLUGIN, options);
}

TEST(SbrBundle, ExportsExactlyTheThreeEntryPoints)
{
    const std::set<std::string> expected{"PlenarBundleFini", "PlenarBundleGet", "PlenarBundleInit"};
    // Set equality fails on an extra defined symbol as well as on a missing one.
    EXPECT_EQ(DynamicSymbols("--defined-only"), expected);
}

TEST(SbrBundle, CallsTheSharedLoggingAndRecognitionLibraries)
{
    const std::set<std::string> undefined = DynamicSymbols("--undefined-only");
    // Each name must be undefined in the deliverable, so it is resolved from the process's
    // libraries.
    for (const char* name : {"LogWrite", "SbrOpen", "RaskSBRanalyze", "RaskCLAHE", "ObelMldLoad", "ObelRls"})
        EXPECT_EQ(undefined.count(name), 1u) << name;
}

using SbrBundleUnits = SbrPluginTest;

TEST_F(SbrBundleUnits, RegistersSbrOnly)
{
    ASSERT_TRUE(create()) << log.dump();
    EXPECT_TRUE(log.has(4, "Unit__Create", "done: unit (name:sbr-1)")) << log.dump();
    // Every other type text is refused, including a different letter case, and each refusal leaves
    // its own fail line naming the type and the unit name.
    for (const char* type : {"SBR", "mmr", "anpr", "mmr~mmr"}) {
        EXPECT_EQ(loader.createUnit(type, "other", SbrConf().c_str()), nullptr) << type;
        EXPECT_TRUE(log.has(1, "createUnit", std::string("fail: kS_UNSUPPORTED (type:") + type + ", name:other)"))
            << log.dump();
    }
}

TEST_F(SbrBundleUnits, AnswersItsInterfacesByName)
{
    ASSERT_TRUE(create()) << log.dump();
    // The unit_like, destroyable_like and like names answer the unit's own address. Each other
    // face is a distinct object whose like name leads back to it.
    void* self = unit->queryLike("unit_like");
    EXPECT_EQ(static_cast<void*>(unit), self);
    for (const char* name : {"unit_like", "destroyable_like", "like"})
        EXPECT_EQ(unit->queryLike(name), self) << name;
    for (const char* name :
         {"anpr_track_producer_like", "tx_pad_provider_like", "track_consumer_like", "stats_provider_like",
          "rx_pad_provider_like"}) {
        EXPECT_NE(unit->queryLike(name), nullptr) << name;
        EXPECT_NE(unit->queryLike(name), self) << name;
        // Every face answers the same names.
        auto* like = static_cast<Tarvo::like*>(unit->queryLike(name));
        EXPECT_EQ(like->queryLike("like"), self) << name;
    }
    // A unit offers no factory face, and a null name answers null.
    EXPECT_EQ(unit->queryLike("unit_factory_like"), nullptr);
    EXPECT_EQ(unit->queryLike(nullptr), nullptr);
}

// An independent host calls by slot: the producer face's table holds
// setupAnprTrackProducer, the destructor pair, getTxPads; the unit face's
// table continues after the worker operations with onTrack, link,
// collectStats.
TEST_F(SbrBundleUnits, OperationsSitInTheirSlots)
{
    ASSERT_TRUE(create()) << log.dump();
    void* producerFace = unit->queryLike("anpr_track_producer_like");
    // Reads each face's first pointer as its table of operations and calls by index rather than
    // through the C++ interface, which pins the layout a host relies on.
    void** producerSlots = *static_cast<void***>(producerFace);
    using setup_producer = bool (*)(void*, Tarvo::track_consumer_like*);
    EXPECT_TRUE(reinterpret_cast<setup_producer>(producerSlots[2])(producerFace, &recorder));
    using get_tx_pads = Tarvo::set_like* (*)(void*);
    EXPECT_EQ(reinterpret_cast<get_tx_pads>(producerSlots[5])(producerFace),
              face<Tarvo::tx_pad_provider_like>("tx_pad_provider_like")->getTxPads());

    void* self = unit->queryLike("unit_like");
    void** unitSlots = *static_cast<void***>(self);
    using link_fn = bool (*)(void*, Tarvo::set_like*);
    plenar_host::link_set onlyStats{{"stats_collector_like", &stats}};
    // Links only the collector and then calls onTrack directly; the statistics line shows that the
    // list reached the unit's queue.
    EXPECT_TRUE(reinterpret_cast<link_fn>(unitSlots[15])(self, &onlyStats));
    const blob_ptr frame = MakeFrame(1000);
    const blob_ptr track = MakeTrack({});
    const blob_ptr list = MakeList(track.get(), frame.get());
    using on_track = void (*)(void*, Tarvo::blob_like*);
    reinterpret_cast<on_track>(unitSlots[14])(self, list.get());
    EXPECT_EQ(collect(), std::vector<std::string>{R"({"type":"sbr","name":"sbr-1","stat":{"queue":[1,0]}})"});
}

} // namespace
} // namespace sbr_testing
