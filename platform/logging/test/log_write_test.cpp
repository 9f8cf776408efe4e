/*
 * Tests the file logger: each test points the logger at a per-process temporary file, sets a
 * level, writes through LogWrite and reads the file back to check which lines appear. The fixture
 * saves the level in SetUp and restores it in TearDown, and removes the file before and after.
 * Tests that use log_capture check that a capture sees calls the level filter keeps out of the
 * file.
 */
#include "tarvolog/log_write.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// A file that cannot be opened yields an empty string, so a test's find then fails instead of
// crashing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run in parallel from sharing a file.
        mPath = ::testing::TempDir() + "log_write_test_" + std::to_string(::getpid()) + ".log";
        // Removes a leftover file so each test sees only its own lines.
        std::remove(mPath.c_str());
        ASSERT_EQ(LogSetFile(mPath.c_str()), 0);
        mLevel = LogGetLevel();
    }
    void TearDown() override
    {
        LogSetFile(nullptr);
        LogSetLevel(mLevel);
        std::remove(mPath.c_str());
    }
    std::string mPath;
    int mLevel = 3;
};

TEST_F(LogWriteTest, LineCarriesLocationFunctionLevelAndMessage)
{
    LogSetLevel(5);
    LogWrite("/src/dir/unit.cpp", 42, "startup", 4, "[%s] exec (%d)", "cam-1", 7);
    const std::string text = ReadFile(mPath);
    // Level 4 is written as DEBUG, and the path is cut to its last component ("/src/dir/unit.cpp"
    // becomes "unit.cpp").
    EXPECT_NE(text.find(" DEBUG unit.cpp:42 startup: [cam-1] exec (7)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z ["), std::string::npos) << "time and thread id: " << text;
}

TEST_F(LogWriteTest, LevelFilterDropsHigherLevelsButCaptureSeesAll)
{
    plenar_testing::log_capture capture;
    // With level 2, the level 1 line reaches the file and the level 3 line does not, yet the
    // capture records both.
    LogSetLevel(2);
    LogWrite("f.cpp", 1, "fn", 1, "fail: one");
    LogWrite("f.cpp", 2, "fn", 3, "done: three");
    const std::string text = ReadFile(mPath);
    EXPECT_NE(text.find("fail: one"), std::string::npos);
    EXPECT_EQ(text.find("done: three"), std::string::npos);
    EXPECT_TRUE(capture.has(3, "fn", "done: three"));
    EXPECT_TRUE(capture.has(1, "fn", "fail: one"));
}

TEST_F(LogWriteTest, LongMessagesAreWrittenWhole)
{
    LogSetLevel(3);
    // 3000 characters, so the check fails if a long line is cut short.
    const std::string name(3000, 'n');
    LogWrite("f.cpp", 1, "fn", 1, "fail: <%s>", name.c_str());
    EXPECT_NE(ReadFile(mPath).find("fail: <" + name + ">\n"), std::string::npos);
}

TEST_F(LogWriteTest, NullFormatAndFunctionDoNotCrash)
{
    LogSetLevel(3);
    LogWrite(nullptr, 0, nullptr, 1, nullptr);
    EXPECT_NE(ReadFile(mPath).find("(null format)"), std::string::npos);
}

TEST_F(LogWriteTest, UnopenableFileKeepsDestination)
{
    // A failed LogSetFile must leave the earlier file in use.
    EXPECT_NE(LogSetFile("/nonexistent-dir/x/y.log"), 0);
    LogSetLevel(3);
    LogWrite("f.cpp", 1, "fn", 1, "still here");
    EXPECT_NE(ReadFile(mPath).find("still here"), std::string::npos);
}

TEST_F(LogWriteTest, ConcurrentWritersNeverInterleaveLines)
{
    LogSetLevel(3);
    plenar_testing::log_capture capture;
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                LogWrite("f.cpp", i, "worker", 1, "line t%d i%d end", t, i);
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(capture.countContaining(" end"), static_cast<size_t>(kThreads * kLines));
    std::istringstream in(ReadFile(mPath));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        // A line torn by another thread would not end in " end"; 4 x 200 = 800 whole lines are
        // expected.
        EXPECT_EQ(line.substr(line.size() - 4), " end") << line;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(LogWriteTest, RemovingTheHookWaitsForCallsInFlight)
{
    // Level 0 keeps every tick out of the file, while 50 capture objects install and remove the
    // hook during the writer's calls.
    LogSetLevel(0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop.load())
            LogWrite("f.cpp", 1, "fn", 4, "tick");
    });
    for (int i = 0; i < 50; ++i) {
        plenar_testing::log_capture capture; // installs and removes the hook
    }
    stop = true;
    writer.join();
}

} // namespace
