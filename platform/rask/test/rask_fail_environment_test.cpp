// Fault points armed from outside a process: RASK_FAIL, read when the
// library loads, names calls, modules and parameters that fail for the whole
// run. The test runs its own binary again with the variable set.
#include "obel_test_support.h"

#include "rask/kov.h"
#include "rask/obel.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// The parent copies this process's environment from here to build the child's.
extern char** environ;

namespace {

using namespace obel_testing;

constexpr char kChildMarker[] = "RASK_TEST_FAIL_CHILD";
constexpr char kChildTest[] = "RaskFailEnvironment.ChildSeesThePointsArmed";

TEST(RaskFailEnvironment, ChildSeesThePointsArmed)
{
    // This test only checks the outcome; the parent sets RASK_FAIL and the marker before running
    // it.
    if (std::getenv(kChildMarker) == nullptr)
        GTEST_SKIP() << "runs inside RaskFailEnvironment.PointsNamedInTheVariableFail";

    temp_dir dir;
    for (const char* m : {"kov", "kov-eu", "kov-cis"})
        dir.addModule(m);
    const char* dirs[] = {dir.path().c_str()};
    error_record error;
    ASSERT_GE(ObelMldLoad("kov", dirs, 1, 0, &error.record), 0) << error.str();
    ASSERT_GE(ObelMldLoad("kov-cis", dirs, 1, 0, &error.record), 0) << error.str();
    // kov-eu is named in RASK_FAIL, while kov and kov-cis are not, so only this load is refused.
    EXPECT_LT(ObelMldLoad("kov-eu", dirs, 1, 0, &error.record), 0);
    EXPECT_EQ(error.str(), "module <kov-eu>: load refused (injected fault)");
    // Every call, not only the first.
    EXPECT_LT(ObelMldLoad("kov-eu", dirs, 1, 0, &error.record), 0);

    obel_object_s* handle = Open(ValidOpenParams(), &error.record);
    ASSERT_NE(handle, nullptr) << error.str();
    error.reset();
    // PLATE_STAR_MAX is armed, while PLATE_PRECISE_ANALYSE below is not, so only named parameters
    // fail.
    EXPECT_LT(SetParam(handle, PLATE_STAR_MAX, 1, &error.record), 0);
    EXPECT_EQ(error.str(), "PLATE_STAR_MAX: refused (injected fault)");
    EXPECT_EQ(SetParam(handle, PLATE_PRECISE_ANALYSE, 1, &error.record), 0) << error.str();
    ObelRls(handle);
}

TEST(RaskFailEnvironment, PointsNamedInTheVariableFail)
{
    if (std::getenv(kChildMarker) != nullptr)
        GTEST_SKIP() << "the parent side";

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // rfind(..., 0) == 0 tests for the prefix. Dropping any inherited RASK_FAIL means the
        // child sees exactly the value set below.
        if (std::string(*e).rfind("RASK_FAIL=", 0) != 0)
            env.emplace_back(*e);
    }
    // The leading and doubled commas leave empty entries, which must not stop the two names from
    // being armed.
    env.emplace_back("RASK_FAIL=,kov-eu,,PLATE_STAR_MAX");
    env.emplace_back(std::string(kChildMarker) + "=1");
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    // /proc/self/exe is this test binary, so the child runs the same tests filtered down to the
    // child test.
    std::string exe = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + kChildTest;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED is false if the child died from a signal; WEXITSTATUS is meaningful only when it
    // is true.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (its output is above)";

    // Nothing is armed in this process.
    EXPECT_EQ(RaskControlCheckFault("kov-eu"), 0);
    EXPECT_EQ(RaskControlCheckFault("PLATE_STAR_MAX"), 0);
}

} // namespace
