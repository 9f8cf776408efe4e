// Recognition module loading, both variants: the module directory from
// TARVO_DIST_HOME or the default root, the 128-byte directory buffer, the
// exact log lines of every path, and the runtime's refusals reached through
// missing module files and fault points of the recognition library.
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/obel_modules.h"

#include "../src/obel_module_loader.h"

#include "plenar_testing/log_capture.h"

#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Tarvo::Support::obel_module_loader;
using Tarvo::Support::ObelModules__Load;
using Tarvo::Support::ObelModules__LoadForTemplates;

// lines() keeps only log lines filed under this function name, which both loader variants log
// under.
constexpr char kFunction[] = "_T_load_obel_modules";
// Appended to the root by plain concatenation. Its 29 characters set the length limits tested
// against the 128-byte directory buffer.
constexpr char kModuleSubdir[] = "/libexec/plenar/obel/modules/";

// Sets or unsets an environment variable for the life of the object.
class scoped_env {
public:
    // Any previous value is captured before the new one is applied, so the destructor can restore
    // it. A variable that was unset is restored by unsetting it.
    scoped_env(const char* name, const std::optional<std::string>& value)
        : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old;
        set(value);
    }
    ~scoped_env() { set(mOld); }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    // std::nullopt unsets the variable. A value overwrites any existing one, because the third
    // setenv argument is 1.
    void set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(mName.c_str(), value->c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }

    std::string mName;
    std::optional<std::string> mOld;
};

// An installation root in a fresh temporary directory, holding the module
// files it is given (in the runtime's "<name>.obm" form).
class install_root {
public:
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created directory. A failure
    // only records a test failure and construction carries on.
    explicit install_root(std::initializer_list<const char*> modules)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plenar-root-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        mRoot = pattern;
        std::filesystem::create_directories(moduleDir());
        for (const char* m : modules) {
            // Each module becomes "<name>.obm" holding one line of text. The runtime's not-found
            // message names exactly this file.
            std::FILE* file = std::fopen((moduleDir() + m + ".obm").c_str(), "w");
            if (file == nullptr) {
                ADD_FAILURE() << m;
                continue;
            }
            std::fprintf(file, "obel-module %s\n", m);
            std::fclose(file);
        }
    }
    ~install_root()
    {
        std::error_code ignored;
        // Uses the error_code overload so a failed cleanup is ignored rather than thrown out of a
        // destructor.
        std::filesystem::remove_all(mRoot, ignored);
    }
    install_root(const install_root&) = delete;
    install_root& operator=(const install_root&) = delete;

    const std::string& root() const { return mRoot; }
    // kModuleSubdir starts and ends with "/", so this string ends with a separator, matching the
    // path the loader logs.
    std::string moduleDir() const { return mRoot + kModuleSubdir; }

private:
    std::string mRoot;
};

class ObelModulesTest : public ::testing::Test {
protected:
    // Modules loaded in the rask control layer are forgotten before and after each test, and armed
    // faults are cleared afterwards, so no test inherits another's loads or faults.
    void SetUp() override { RaskControlForgetModules(); }
    void TearDown() override
    {
        RaskControlClearFaults();
        RaskControlForgetModules();
    }

    // The routine's lines, as "<level> <message>".
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const plenar_testing::log_line& l : log.lines()) {
            // Formatting each line as "<level> <message>" lets whole sequences be compared with
            // one EXPECT_EQ.
            if (l.function == kFunction)
                out.push_back(std::to_string(l.level) + " " + l.message);
        }
        return out;
    }

    plenar_testing::log_capture log;
};

// Reproduces the runtime's not-found text as it appears inside the loader's fail line.
std::string NotFound(const std::string& module, const std::string& dir)
{
    return "module <" + module + "> not found: no " + module + ".obm in " + dir;
}

TEST_F(ObelModulesTest, UnitVariantLoadsItsModule)
{
    // Both module files exist, so each load logs the start, the path, the module's done line and a
    // final done.
    install_root root({"mmr", "sbr"});
    scoped_env home("TARVO_DIST_HOME", root.root());
    for (const char* module : {Tarvo::Support::MMR_MODULE_NAME, Tarvo::Support::SBR_MODULE_NAME}) {
        SCOPED_TRACE(module);
        log.clear();
        ObelModules__Load(module);
        EXPECT_EQ(lines(), (std::vector<std::string>{"4 exec", "4 exec: ObelMldLoad (path:" + root.moduleDir() + ")",
                                                     "4 done: ObelMldLoad <" + std::string(module) + ">", "4 done"}));
        // The runtime reports the module loaded after each run.
        EXPECT_EQ(RaskControlModuleLoaded(module), 1);
    }
}

TEST_F(ObelModulesTest, UnitVariantFailuresEndTheRoutine)
{
    install_root empty({});
    install_root holding({"mmr"});
    // Far above 128 characters, so formatting the directory fails before the runtime is reached.
    const std::string longRoot = holding.root() + "/" + std::string(128, 'x');

    struct failure_case {
        const char* what;
        std::optional<std::string> home;
        const char* faultPoint;
        std::vector<std::string> expected;
    };
    // The root used when TARVO_DIST_HOME is unset, joined with the same subdirectory.
    const std::string defaultDir = std::string("/opt/tarvo/") + kModuleSubdir;
    const failure_case cases[] = {
        {"module file missing", empty.root(), nullptr,
         {"4 exec", "4 exec: ObelMldLoad (path:" + empty.moduleDir() + ")",
          "1 fail: ObelMldLoad <mmr> (" + NotFound("mmr", empty.moduleDir()) + ")"}},
        {"runtime refuses the module", holding.root(), "mmr",
         {"4 exec", "4 exec: ObelMldLoad (path:" + holding.moduleDir() + ")",
          "1 fail: ObelMldLoad <mmr> (module <mmr>: load refused (injected fault))"}},
        {"root too long", longRoot, nullptr, {"4 exec", "1 fail: snprintf (buffer too small)"}},
        {"variable not set", std::nullopt, nullptr,
         {"4 exec", "3 fail: getenv <ENV_DIST_HOME> (using /opt/tarvo/)",
          "4 exec: ObelMldLoad (path:" + defaultDir + ")",
          "1 fail: ObelMldLoad <mmr> (" + NotFound("mmr", defaultDir) + ")"}},
    };
    // The unset-variable case expects mmr.obm to be absent under the default root. With a real
    // installation there the load would succeed, so the test is skipped.
    if (std::filesystem::exists(defaultDir + "mmr.obm"))
        GTEST_SKIP() << "an installation exists at /opt/tarvo/";
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        scoped_env home("TARVO_DIST_HOME", c.home);
        // Arms a fault at the module's name, so the runtime refuses mmr even though its file
        // exists.
        if (c.faultPoint != nullptr)
            RaskControlFail(c.faultPoint, 0, 1);
        log.clear();
        ObelModules__Load(Tarvo::Support::MMR_MODULE_NAME);
        // Every failure ends the routine at the failing step. No final "done" line follows, and
        // mmr stays unloaded.
        EXPECT_EQ(lines(), c.expected) << log.dump();
        EXPECT_EQ(RaskControlModuleLoaded("mmr"), 0);
        // Clears the fault inside the loop so an armed but unfired fault cannot reach the next
        // case.
        RaskControlClearFaults();
    }
}

// With 29 added characters, a 98-character root gives a 127-character directory, which fills the
// 128-byte buffer with its terminating NUL. A 99-character root would need 129 bytes.
TEST_F(ObelModulesTest, DirectoryBufferHoldsAtMost127Characters)
{
    // The directory adds 29 characters to the root.
    install_root base({});
    const std::string prefix = base.root() + "/";
    // The padding brings the root to exactly 98 or 99 characters. It requires the temporary prefix
    // to be at most 98 characters long.
    const std::string fits = prefix + std::string(98 - prefix.size(), 'a');
    const std::string tooLong = prefix + std::string(99 - prefix.size(), 'a');
    ASSERT_EQ((fits + kModuleSubdir).size(), 127u);
    // Only the fitting root gets a module directory. The too-long root needs none, because
    // formatting fails before any file is looked for.
    std::filesystem::create_directories(fits + kModuleSubdir);
    std::FILE* file = std::fopen((fits + kModuleSubdir + "sbr.obm").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("obel-module sbr\n", file);
    std::fclose(file);

    {
        scoped_env home("TARVO_DIST_HOME", fits);
        ObelModules__Load(Tarvo::Support::SBR_MODULE_NAME);
        EXPECT_EQ(RaskControlModuleLoaded("sbr"), 1) << log.dump();
    }
    RaskControlForgetModules();
    {
        // The runtime is not called: a fault armed on it stays armed.
        scoped_env home("TARVO_DIST_HOME", tooLong);
        // If the runtime were called, this fault would fire. RaskControlCheckFault still answering
        // 1 afterwards shows the loader stopped at snprintf.
        RaskControlFail("ObelMldLoad", 0, 1);
        log.clear();
        ObelModules__Load(Tarvo::Support::SBR_MODULE_NAME);
        EXPECT_EQ(lines(), (std::vector<std::string>{"4 exec", "1 fail: snprintf (buffer too small)"}));
        EXPECT_EQ(RaskControlCheckFault("ObelMldLoad"), 1);
    }
    RaskControlForgetModules();
    {
        scoped_env home("TARVO_DIST_HOME", tooLong);
        // The plate variant hits the same buffer limit. It returns false without loading even kov.
        EXPECT_FALSE(ObelModules__LoadForTemplates("de"));
        EXPECT_EQ(RaskControlModuleLoaded("kov"), 0);
    }
}

TEST_F(ObelModulesTest, FormattingFailureLoadsNothing)
{
    install_root root({"kov", "mmr"});
    scoped_env home("TARVO_DIST_HOME", root.root());
    // The loader takes its formatting function as a parameter. This one answers -1 on every call,
    // so both variants stop at snprintf and log the value they got.
    const obel_module_loader failing([](char*, std::size_t, const char*) { return -1; });
    failing.loadUnitModule("mmr");
    EXPECT_FALSE(failing.loadPlateModules("de"));
    EXPECT_EQ(lines(), (std::vector<std::string>{"4 exec", "1 fail: snprintf (answer:-1)", "4 exec",
                                                 "1 fail: snprintf (answer:-1)"}));
    EXPECT_EQ(RaskControlModuleLoaded("mmr"), 0);
    EXPECT_EQ(RaskControlModuleLoaded("kov"), 0);
}

// kov is loaded first. Then each family named for these templates gets an exec and a done line,
// and one final done closes the run.
TEST_F(ObelModulesTest, PlateVariantLoadsKovThenEveryListedFamily)
{
    install_root root({"kov", "kov-eu", "kov-cis", "kov-na"});
    scoped_env home("TARVO_DIST_HOME", root.root());
    EXPECT_TRUE(ObelModules__LoadForTemplates("de ru fr us"));
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "4 exec", "4 exec: ObelMldLoad (path:" + root.moduleDir() + ")", "4 done: ObelMldLoad <kov>",
                           "4 exec: ObelMldLoad <kov-eu>", "4 done: ObelMldLoad <kov-eu>",
                           "4 exec: ObelMldLoad <kov-cis>", "4 done: ObelMldLoad <kov-cis>",
                           "4 exec: ObelMldLoad <kov-na>", "4 done: ObelMldLoad <kov-na>", "4 done"}));
    for (const char* m : {"kov", "kov-eu", "kov-cis", "kov-na"})
        EXPECT_EQ(RaskControlModuleLoaded(m), 1) << m;

    // The routine keeps no state: a second run asks the runtime again.
    log.clear();
    EXPECT_TRUE(ObelModules__LoadForTemplates("de"));
    // For "de" there are six lines: exec, path, kov done, kov-eu exec and done, and the final
    // done.
    EXPECT_EQ(lines().size(), 6u) << log.dump();
}

// A refused or missing family ends the list with its fail line and a final done, and the call
// returns false. A refused or missing kov ends the routine with no done line at all.
TEST_F(ObelModulesTest, PlateVariantStopsAtTheFirstModuleRefused)
{
    install_root full({"kov", "kov-eu", "kov-cis", "kov-na"});
    install_root noCis({"kov", "kov-eu", "kov-na"});
    install_root noKov({"kov-eu"});
    const std::string head = "4 exec";

    struct failure_case {
        const char* what;
        // Refers to the install_root objects above, which outlive the loop.
        const install_root& root;
        const char* faultPoint;
        std::vector<std::string> tail; // after "exec" and the path line
        std::vector<const char*> loaded;
    };
    const failure_case cases[] = {
        {"second listed module refused", full, "kov-cis",
         {"4 done: ObelMldLoad <kov>", "4 exec: ObelMldLoad <kov-eu>", "4 done: ObelMldLoad <kov-eu>",
          "4 exec: ObelMldLoad <kov-cis>",
          "1 fail: ObelMldLoad <kov-cis> (module <kov-cis>: load refused (injected fault))", "4 done"},
         {"kov", "kov-eu"}},
        {"second listed module missing", noCis, nullptr,
         {"4 done: ObelMldLoad <kov>", "4 exec: ObelMldLoad <kov-eu>", "4 done: ObelMldLoad <kov-eu>",
          "4 exec: ObelMldLoad <kov-cis>",
          "1 fail: ObelMldLoad <kov-cis> (" + NotFound("kov-cis", noCis.moduleDir()) + ")", "4 done"},
         {"kov", "kov-eu"}},
        {"plate module missing", noKov, nullptr,
         {"1 fail: ObelMldLoad <kov> (" + NotFound("kov", noKov.moduleDir()) + ")"}, {}},
        {"plate module refused", full, "kov",
         {"1 fail: ObelMldLoad <kov> (module <kov>: load refused (injected fault))"}, {}},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test, so loaded modules are forgotten at the start of each one.
        RaskControlForgetModules();
        scoped_env home("TARVO_DIST_HOME", c.root.root());
        if (c.faultPoint != nullptr)
            RaskControlFail(c.faultPoint, 0, 1);
        log.clear();
        EXPECT_FALSE(ObelModules__LoadForTemplates("de ru us"));
        std::vector<std::string> expected = {head, "4 exec: ObelMldLoad (path:" + c.root.moduleDir() + ")"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(lines(), expected) << log.dump();
        // For "de ru us", kov-na comes after kov-cis in the expected order, so its absence shows
        // the loop stopped at the failure.
        EXPECT_EQ(RaskControlModuleLoaded("kov-na"), 0) << "the module after the refused one was loaded";
        for (const char* m : c.loaded)
            EXPECT_EQ(RaskControlModuleLoaded(m), 1) << m;
        RaskControlClearFaults();
    }
}

TEST_F(ObelModulesTest, PlateVariantWithoutTheDefaultInstallationFails)
{
    const std::string defaultDir = std::string("/opt/tarvo/") + kModuleSubdir;
    // The expected failure depends on no kov.obm existing under the default root.
    if (std::filesystem::exists(defaultDir + "kov.obm"))
        GTEST_SKIP() << "an installation exists at /opt/tarvo/";
    scoped_env home("TARVO_DIST_HOME", std::nullopt);
    EXPECT_FALSE(ObelModules__LoadForTemplates("de"));
    EXPECT_EQ(lines(), (std::vector<std::string>{"4 exec", "3 fail: getenv <ENV_DIST_HOME> (using /opt/tarvo/)",
                                                 "4 exec: ObelMldLoad (path:" + defaultDir + ")",
                                                 "1 fail: ObelMldLoad <kov> (" + NotFound("kov", defaultDir) + ")"}));
}

TEST_F(ObelModulesTest, PlateVariantLoadsOnlyWhatTheListingNames)
{
    install_root root({"kov", "kov-eu"});
    scoped_env home("TARVO_DIST_HOME", root.root());
    const std::vector<std::string> kovOnly = {"4 exec", "4 exec: ObelMldLoad (path:" + root.moduleDir() + ")",
                                              "4 done: ObelMldLoad <kov>", "4 done"};

    // Unknown templates name no module; the recogniser refuses them later.
    EXPECT_TRUE(ObelModules__LoadForTemplates("xx"));
    EXPECT_EQ(lines(), kovOnly);

    // A listing that fails is an empty list: nothing more is loaded.
    log.clear();
    // A fault on the listing call: the routine treats the failed listing as empty and still
    // returns true after loading kov.
    RaskControlFail("MurlibModulesOf", 0, 1);
    EXPECT_TRUE(ObelModules__LoadForTemplates("de"));
    EXPECT_EQ(lines(), kovOnly);
    EXPECT_EQ(RaskControlModuleLoaded("kov-eu"), 0);
}

} // namespace
