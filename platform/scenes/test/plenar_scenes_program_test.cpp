// The staged program as a user runs it: the help names every option, bad
// options give one line and exit 2, a run writes the four files.
#include "scene_kit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace plenar_scenes_testing {
namespace {

using plenar_host_program_testing::RunProcess;
using plenar_host_program_testing::StageRoot;
using namespace std::chrono_literals;

std::string Program()
{
    // This is the installed binary under the staging root, not a library call. Each test runs it
    // as a separate process.
    return StageRoot() + "/bin/plenar-scenes";
}

TEST(PlenarScenesProgram, HelpNamesEveryOption)
{
    const auto r = RunProcess({Program(), "--help"}, 60s);
    EXPECT_EQ(r.exit_code, 0);
    // Each option is only searched for somewhere in the help text. Its description is not checked.
    for (const char* option : {"--out", "--seed", "--size", "--fps", "--duration", "--vehicles", "--difficulty",
                               "--font", "--version", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

class BadCommandLine : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadCommandLine, GivesOneLineAndExits2)
{
    std::vector<std::string> args{Program()};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    const auto r = RunProcess(args, 60s);
    EXPECT_EQ(r.exit_code, 2);
    // rfind with position 0 tests for a prefix. Together with the newline count and the empty
    // stdout, this pins the error to exactly one line starting "plenar-scenes: ".
    EXPECT_EQ(r.err.rfind("plenar-scenes: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
}

// The cases cover a size out of range, a missing value, an unknown difficulty and an unknown
// option. Test names use the index because the arguments contain characters gtest does not allow
// in names.
INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLine,
                         testing::Values(std::vector<std::string>{"--size", "4000x3000"},
                                         std::vector<std::string>{"--fps"},
                                         std::vector<std::string>{"--difficulty", "nightmare"},
                                         std::vector<std::string>{"--frobnicate"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(PlenarScenesProgram, WritesTheFourFiles)
{
    plenar_host_program_testing::temp_dir dir;
    // Neither "new" nor "scene" exists yet, so the program must create the nested directories
    // itself.
    const std::string out = dir.path() + "/new/scene";
    // A short clip at a small size keeps the run quick. The longer time-out allows for encoding
    // two videos.
    const auto r = RunProcess({Program(), "--out", out, "--size", "320x240", "--duration", "0.4", "--seed", "2"}, 120s);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* file : {"scene.mp4", "scene.avi", "truth.jsonl", "detections.jsonl"})
        EXPECT_GT(std::filesystem::file_size(out + "/" + file), 0u) << file;
}

TEST(PlenarScenesProgram, AnUnwritableOutputFailsWithExit1)
{
    plenar_host_program_testing::temp_dir dir;
    // A regular file stands where the directory would go, so "file/sub" cannot be created. The
    // program must report this with exit 1, which is distinct from the usage exit 2.
    const std::string blocker = dir.write("file", "x");
    const auto r = RunProcess({Program(), "--out", blocker + "/sub", "--size", "320x240", "--duration", "0.2"}, 60s);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind("plenar-scenes: cannot create ", 0), 0u) << r.err;
}

} // namespace
} // namespace plenar_scenes_testing
