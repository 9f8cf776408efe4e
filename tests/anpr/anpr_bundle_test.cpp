// The deliverable itself: what it exports and what it leaves to the
// process's libraries.
#include "plenar_testing/dynamic_symbols.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Names of the deliverable's dynamic symbols, as nm lists them with `options`.
std::set<std::string> DynamicSymbols(const std::string& options)
{
    return plenar_testing::DynamicSymbols(PLENAR_NM, PLENAR_ANPR_PLUGIN, options);
}

TEST(AnprBundle, ExportsExactlyTheThreeEntryPoints)
{
    const std::set<std::string> expected{"PlenarBundleFini", "PlenarBundleGet", "PlenarBundleInit"};
    EXPECT_EQ(DynamicSymbols("--defined-only"), expected);
}

// Logging and recognition come from the process's shared libraries, so a
// host's own LogWrite or a real recognition library takes over.
TEST(AnprBundle, CallsTheSharedLoggingAndRecognitionLibraries)
{
    const std::set<std::string> undefined = DynamicSymbols("--undefined-only");
    for (const char* name : {"LogWrite", "KovprincOpen_v2", "ObelMldLoad", "RaskImageCreate"})
        EXPECT_EQ(undefined.count(name), 1u) << name;
}

} // namespace
