/*
 * Checks line_output from the outside. Lines written from several threads must land in the file
 * whole. A failed write is remembered and refuses later lines. A file that cannot be opened makes
 * the constructor throw std::runtime_error naming the path.
 */
#include "line_output.h"

#include "program_kit.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace plenar_host_program {
namespace {

TEST(LineOutput, LinesFromManyThreadsArriveWhole)
{
    plenar_host_program_testing::temp_dir dir;
    const std::string path = dir.path() + "/out.jsonl";
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    {
        line_output out(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&out, t] {
                // Each thread writes the same line of over 300 bytes, so if no line was torn or
                // interleaved the file holds exactly kThreads distinct lines.
                const std::string line = "{\"thread\":" + std::to_string(t) + ",\"pad\":\"" + std::string(300, 'x') + "\"}";
                for (int i = 0; i < kLines; ++i)
                    out.write(line);
            });
        }
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(out.lines(), std::size_t{kThreads * kLines});
        EXPECT_FALSE(out.failed());
    }
    // The file is read only after every thread has been joined and the inner block has ended out's
    // life.
    std::istringstream text(plenar_host_program_testing::ReadFile(path));
    std::string line;
    int count = 0;
    std::set<std::string> distinct;
    while (std::getline(text, line)) {
        ++count;
        distinct.insert(line);
    }
    EXPECT_EQ(count, kThreads * kLines);
    EXPECT_EQ(distinct.size(), std::size_t{kThreads}) << "a line was torn";
}

TEST(LineOutput, AFailedWriteIsRememberedAndLaterLinesRefused)
{
    // On Linux every write to /dev/full fails for lack of space, so the very first line fails and
    // lines() stays 0.
    line_output out("/dev/full");
    EXPECT_FALSE(out.write("{}"));
    EXPECT_TRUE(out.failed());
    EXPECT_NE(out.error().find("cannot write /dev/full: "), std::string::npos) << out.error();
    EXPECT_FALSE(out.write("{}"));
    EXPECT_EQ(out.lines(), 0u);
}

TEST(LineOutput, AFileThatCannotBeOpenedIsNamed)
{
    try {
        line_output out("/nonexistent/dir/out.jsonl");
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write /nonexistent/dir/out.jsonl: "), std::string::npos);
    }
}

} // namespace
} // namespace plenar_host_program
