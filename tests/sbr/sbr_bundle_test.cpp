// The seat-belt deliverable itself: what it exports, the one unit type it
// registers, and what it leaves to the process's libraries.
#include "sbr_plugin_kit.h"

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace sbr_testing {
namespace {

std::set<std::string> DynamicSymbols(const std::string& options)
{
    const std::string command = std::string(PLENAR_NM) + " -D " + options + " '" + PLENAR_SBR_PLUGIN + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::set<std::string> names;
    if (!pipe) {
        ADD_FAILURE() << "popen: " << command;
        return names;
    }
    char row[512];
    while (std::fgets(row, sizeof row, pipe.get()) != nullptr) {
        std::istringstream fields(row);
        std::string field, last;
        while (fields >> field)
            last = field;
        if (!last.empty())
            names.insert(last.substr(0, last.find('@')));
    }
    return names;
}

TEST(SbrBundle, ExportsExactlyTheThreeEntryPoints)
{
    const std::set<std::string> expected{"PlenarBundleFini", "PlenarBundleGet", "PlenarBundleInit"};
    EXPECT_EQ(DynamicSymbols("--defined-only"), expected);
}

TEST(SbrBundle, CallsTheSharedLoggingAndRecognitionLibraries)
{
    const std::set<std::string> undefined = DynamicSymbols("--undefined-only");
    for (const char* name : {"LogWrite", "SbrOpen", "RaskSBRanalyze", "RaskCLAHE", "ObelMldLoad", "ObelRls"})
        EXPECT_EQ(undefined.count(name), 1u) << name;
}

using SbrBundleUnits = SbrPluginTest;

TEST_F(SbrBundleUnits, RegistersSbrOnly)
{
    ASSERT_TRUE(create()) << log.dump();
    EXPECT_TRUE(log.has(4, "Unit__Create", "done: unit (name:sbr-1)")) << log.dump();
    for (const char* type : {"SBR", "mmr", "anpr", "mmr~mmr"}) {
        EXPECT_EQ(loader.createUnit(type, "other", SbrConf().c_str()), nullptr) << type;
        EXPECT_TRUE(log.has(1, "createUnit", std::string("fail: kS_UNSUPPORTED (type:") + type + ", name:other)"))
            << log.dump();
    }
}

TEST_F(SbrBundleUnits, AnswersItsInterfacesByName)
{
    ASSERT_TRUE(create()) << log.dump();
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
    EXPECT_EQ(unit->queryLike("unit_factory_like"), nullptr);
    EXPECT_EQ(unit->queryLike(nullptr), nullptr);
}

} // namespace
} // namespace sbr_testing
