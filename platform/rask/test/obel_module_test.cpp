// Module loading (ObelMldLoad) and module listing (MurlibModulesOf): where
// module files are looked for, what is refused and with which text, the
// template-family table, the staged installation, and the fault points.
#include "obel_test_support.h"

#include "rask/murlib.h"
#include "rask/obel.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using obel_testing::error_record;
using obel_testing::temp_dir;

// Every test starts with no module registered. It also ends with none registered and no fault
// point set, so a load or fault left by one test cannot change another's results.
class ObelModuleTest : public ::testing::Test {
protected:
    void SetUp() override { RaskControlForgetModules(); }
    void TearDown() override
    {
        RaskControlClearFaults();
        RaskControlForgetModules();
    }

    // The error record is cleared first, so error.str() holds only this call's text. Directory
    // pointers may come from temporary strings built in the argument list; those live until the
    // end of the full expression, so they stay valid while ObelMldLoad runs.
    int64_t load(const char* name, std::vector<const char*> dirs, uint32_t flags = 0)
    {
        error.reset();
        return ObelMldLoad(name, dirs.data(), static_cast<uint32_t>(dirs.size()), flags, &error.record);
    }

    error_record error;
};

TEST_F(ObelModuleTest, LoadsFromTheFirstDirectoryHoldingTheFile)
{
    temp_dir empty;
    temp_dir holding;
    holding.addModule("kov");
    EXPECT_EQ(RaskControlModuleLoaded("kov"), 0);
    // The first directory lacks kov.obm, so the search goes on to the second. A load that
    // registers the module answers 0, and later loads of a module already known answer 1.
    EXPECT_EQ(load("kov", {empty.path().c_str(), holding.path().c_str()}), 0) << error.str();
    EXPECT_EQ(RaskControlModuleLoaded("kov"), 1);
    // Loaded again: still looked for, answered as known.
    EXPECT_EQ(load("kov", {(holding.path() + "/").c_str()}), 1) << error.str();
    // A doubled slash, as the default installation root gives.
    EXPECT_EQ(load("kov", {(holding.path() + "//").c_str()}), 1) << error.str();
    // Loading kov does not register kov-eu, so a loaded name is matched whole, not as a prefix.
    EXPECT_EQ(RaskControlModuleLoaded("kov-eu"), 0);
}

TEST_F(ObelModuleTest, RefusesWithAClearText)
{
    temp_dir dir;
    dir.write("foreign.obm", "obel-module kov\n");
    dir.write("empty.obm", "");
    dir.write("crlf.obm", "obel-module crlf\r\nmore\n");
    std::filesystem::create_directory(dir.path() + "/folder.obm");
    const std::string d = dir.path();
    // The trailing slash is kept. The not-found text lists every searched directory as given, in
    // order, joined by a comma and a space.
    const std::string missing = d + "/nowhere/";

    struct refusal {
        const char* name;
        std::vector<std::string> dirs;
        uint32_t flags;
        std::string text;
    };
    // A directory named folder.obm is reported as not found rather than as a bad file. A regular
    // file whose first line differs, or an empty file, is reported as not a module file.
    const refusal cases[] = {
        {"kov", {d, missing}, 0, "module <kov> not found: no kov.obm in " + d + ", " + missing},
        {"foreign", {d}, 0,
         "module <foreign>: " + d + "/foreign.obm is not a module file (first line must be \"obel-module foreign\")"},
        {"empty", {d}, 0,
         "module <empty>: " + d + "/empty.obm is not a module file (first line must be \"obel-module empty\")"},
        {"folder", {d}, 0, "module <folder> not found: no folder.obm in " + d},
        {"../kov", {d}, 0, "ObelMldLoad: invalid module name <../kov>"},
        {"Kov", {d}, 0, "ObelMldLoad: invalid module name <Kov>"},
        {"", {d}, 0, "ObelMldLoad: invalid module name <>"},
        {"-kov", {d}, 0, "ObelMldLoad: invalid module name <-kov>"},
        {"kov", {d}, 1, "module <kov>: flags must be 0 (got 1)"},
        {"kov", {}, 0, "module <kov>: no directory to load from"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<const char*> dirs;
        for (const std::string& s : c.dirs)
            dirs.push_back(s.c_str());
        EXPECT_LT(load(c.name, dirs, c.flags), 0);
        EXPECT_EQ(error.str(), c.text);
        // Every refusal also sets a nonzero code in the record, not only its text.
        EXPECT_NE(error.record.code, 0);
    }
    EXPECT_EQ(RaskControlModuleLoaded("foreign"), 0);
    // A CRLF line end is still the module's line.
    EXPECT_EQ(load("crlf", {d.c_str()}), 0) << error.str();

    // Both the name and the directory list are null here, and the text names the name, so the name
    // is checked first.
    EXPECT_LT(ObelMldLoad(nullptr, nullptr, 0, 0, &error.record), 0);
    EXPECT_EQ(error.str(), "ObelMldLoad: null module name");
    const char* withNull[] = {d.c_str(), nullptr};
    // Directories are counted from 0 in the text: the null second entry is reported as directory
    // 1.
    EXPECT_LT(ObelMldLoad("kov", withNull, 2, 0, &error.record), 0);
    EXPECT_EQ(error.str(), "module <kov>: directory 1 is null");
    // No error record: the refusal is still a refusal.
    EXPECT_LT(ObelMldLoad("kov", withNull, 1, 0, nullptr), 0);
}

TEST_F(ObelModuleTest, ErrorTextIsCutToTheCallersCapacity)
{
    temp_dir dir;
    char small[16];
    std::memset(small, 'x', sizeof small);
    obel_error record{0, 0, 8, small};
    const char* dirs[] = {dir.path().c_str()};
    // The record's third field is its capacity, here 8 instead of OBEL_ERROR_TEXT_SIZE. The
    // not-found text is cut to "module " (7 characters) plus the terminator, and small[8] keeping
    // its 'x' shows nothing is written past the capacity.
    EXPECT_LT(ObelMldLoad("kov", dirs, 1, 0, &record), 0);
    EXPECT_STREQ(small, "module ");
    EXPECT_EQ(small[8], 'x');
}

TEST_F(ObelModuleTest, FaultPointsByCallAndByModule)
{
    temp_dir dir;
    for (const char* m : {"kov", "kov-eu", "kov-na"})
        dir.addModule(m);
    const char* path = dir.path().c_str();

    // A point named after a module refuses only that module: kov and kov-na still load, while
    // kov-eu is refused and stays unregistered.
    RaskControlFail("kov-eu", 0, -1);
    EXPECT_EQ(load("kov", {path}), 0) << error.str();
    EXPECT_LT(load("kov-eu", {path}), 0);
    EXPECT_EQ(error.str(), "module <kov-eu>: load refused (injected fault)");
    EXPECT_EQ(load("kov-na", {path}), 0) << error.str();
    EXPECT_EQ(RaskControlModuleLoaded("kov-eu"), 0);
    RaskControlClearFaults();

    // The call point counts every load: skip one, fail the next two.
    RaskControlFail("ObelMldLoad", 1, 2);
    // Traced with skip 1 and count 2: this kov load is skipped and answers 1 because kov is
    // already known. The next kov load and the kov-na load after it fail, and the fourth load runs
    // again.
    EXPECT_GE(load("kov", {path}), 0);
    EXPECT_LT(load("kov", {path}), 0);
    EXPECT_EQ(error.str(), "module <kov>: load refused (injected fault)");
    EXPECT_LT(load("kov-na", {path}), 0);
    EXPECT_GE(load("kov-na", {path}), 0);
}

TEST_F(ObelModuleTest, StagedInstallationHoldsEveryModule)
{
    const char* root = std::getenv("TARVO_DIST_HOME");
    if (root == nullptr)
        GTEST_SKIP() << "TARVO_DIST_HOME names the staged installation root (set by ctest)";
    // If the root itself ends with a slash, the path gets a doubled one, which ObelMldLoad accepts
    // as the first test shows.
    const std::string modules = std::string(root) + "/libexec/plenar/obel/modules/";
    std::vector<std::string> wanted = {"kov", "mmr", "sbr"};
    // Every family the listing can name, taken from the listing itself.
    murlib_strlst list{};
    // The four templates give four families. Their names are copied into std::string values before
    // MurlibStrlstDestroy frees them.
    ASSERT_EQ(MurlibModulesOf(nullptr, &list, "ru de us vn", 0), 4);
    for (size_t i = 0; i < list.count; ++i)
        wanted.emplace_back(list.names[i]);
    MurlibStrlstDestroy(&list);
    for (const std::string& m : wanted)
        EXPECT_GE(load(m.c_str(), {modules.c_str()}), 0) << error.str();
}

struct listing_case {
    const char* templates;
    std::vector<std::string> modules;
};

// Families appear once each, in the order of their first template: in "de ru fr by", fr adds
// nothing after de and by nothing after ru. Spaces and tabs separate templates, unknown or
// uppercase ones are skipped, and the return value equals the count.
TEST(MurlibModulesOf, ListsFamiliesInOrderOfFirstTemplate)
{
    const listing_case cases[] = {
        {"ru de", {"kov-cis", "kov-eu"}},
        {"de ru fr by", {"kov-eu", "kov-cis"}},
        {"us ca vn my it", {"kov-na", "kov-asia", "kov-eu"}},
        {"  de\tus  ", {"kov-eu", "kov-na"}},
        {"xx de", {"kov-eu"}},
        {"DE", {}},
        {"xx", {}},
        {"", {}},
    };
    for (const listing_case& c : cases) {
        SCOPED_TRACE(c.templates);
        murlib_strlst list{};
        EXPECT_EQ(MurlibModulesOf(nullptr, &list, c.templates, 0), static_cast<int64_t>(c.modules.size()));
        ASSERT_EQ(list.count, c.modules.size());
        std::vector<std::string> names;
        for (size_t i = 0; i < list.count; ++i)
            names.emplace_back(list.names[i]);
        EXPECT_EQ(names, c.modules);
        MurlibStrlstDestroy(&list);
        EXPECT_EQ(list.count, 0u);
        EXPECT_EQ(list.names, nullptr);
    }
}

// A refused call leaves the record as it was. Null arguments leave an empty list empty, and a
// filled list keeps its names pointer and its first name.
TEST(MurlibModulesOf, RefusalsLeaveTheListAlone)
{
    murlib_strlst list{};
    EXPECT_LT(MurlibModulesOf(nullptr, nullptr, "de", 0), 0);
    EXPECT_LT(MurlibModulesOf(nullptr, &list, nullptr, 0), 0);
    EXPECT_EQ(list.count, 0u);

    // A filled list is not refilled (its names would be lost).
    ASSERT_EQ(MurlibModulesOf(nullptr, &list, "de", 0), 1);
    char** names = list.names;
    EXPECT_LT(MurlibModulesOf(nullptr, &list, "ru", 0), 0);
    EXPECT_EQ(list.names, names);
    EXPECT_STREQ(list.names[0], "kov-eu");
    MurlibStrlstDestroy(&list);
    MurlibStrlstDestroy(&list); // a zeroed list is ignored
    MurlibStrlstDestroy(nullptr);

    // With skip 0 and count 1, only the next listing fails and leaves the list zeroed; the call
    // after it lists both families.
    RaskControlFail("MurlibModulesOf", 0, 1);
    EXPECT_LT(MurlibModulesOf(nullptr, &list, "de ru", 0), 0);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.names, nullptr);
    EXPECT_EQ(MurlibModulesOf(nullptr, &list, "de ru", 0), 2);
    MurlibStrlstDestroy(&list);
}

// A shift by 20 puts the country number in the top 12 bits of the 32-bit code. For vn and de the
// low 20 bits are zero; for ru only the top bits are checked. Unknown or null templates give 0.
TEST(RaskControlTemplateCode, CarriesTheCountryInTheTopTwelveBits)
{
    EXPECT_EQ(RaskControlTemplateCode("vn"), 704u << 20);
    EXPECT_EQ(RaskControlTemplateCode("de"), 276u << 20);
    EXPECT_EQ(RaskControlTemplateCode("ru") >> 20, 643u);
    EXPECT_EQ(RaskControlTemplateCode("xx"), 0u);
    EXPECT_EQ(RaskControlTemplateCode(nullptr), 0u);
}

} // namespace
