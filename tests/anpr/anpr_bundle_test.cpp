// The deliverable itself: what it exports and what it leaves to the
// process's libraries.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Names of the deliverable's dynamic symbols, as nm lists them with `options`.
std::set<std::string> DynamicSymbols(const std::string& options)
{
    const std::string command = std::string(PLENAR_NM) + " -D " + options + " '" + PLENAR_ANPR_PLUGIN + "'";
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
