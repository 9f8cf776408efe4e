/*
 * Tests the file-system helpers: lexical path normalisation, recursive directory creation and
 * removal of empty directories, directory, size and count queries, disk usage, and text loading by
 * lines or whole. Tests that touch the disk use FsTest, which makes a unique temporary directory
 * per test and deletes it afterwards. log_capture records the log lines a call emits, so level,
 * source and message can be checked, and an empty capture shows a call stayed quiet. line_sink
 * turns the loaders' callbacks into a recorded list with an optional stopping line.
 */
#include "tarvo/errors.h"
#include "tarvo/support/fs.h"
#include "tarvo/support/log.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Tarvo::Support;

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class FsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern lives in a writable string
        // and is passed by data().
        std::string pattern = (fs::temp_directory_path() / "plenar-fs-XXXXXX").string();
        // A fatal failure in SetUp skips the test body, so no test runs without its directory.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        mRoot = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    // Joins with a single slash and no normalisation, so the paths built here are exactly what the
    // functions and the expected log messages see.
    std::string at(const std::string& relative) const { return mRoot + "/" + relative; }
    void writeFile(const std::string& relative, const std::string& content = "x") const
    {
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the next line runs.
        std::ofstream(at(relative), std::ios::binary) << content;
    }
    void makeDirs(const std::string& relative) const { fs::create_directories(at(relative)); }

    std::string mRoot;
};

TEST(FsPathNormalize, NormalisesLexically)
{
    struct row {
        const char* path;
        const char* normal;
    };
    // The rows show the rules: empty and "." components vanish, ".." removes the previous
    // component, ".." at the root stays at "/", a leading ".." of a relative path is kept, a
    // relative path that cancels out becomes ".", and empty input stays empty. Example:
    // "/var/logs//test/../.././" keeps var, logs and test, then the two ".." drop test and logs,
    // giving "/var".
    const row rows[] = {
        {"/var/tmp/kov2/debug/", "/var/tmp/kov2/debug"},
        {"a/./b", "a/b"},
        {"./a", "a"},
        {"a/.", "a"},
        {"a/b/../c", "a/c"},
        {"a/b/..", "a"},
        {"/var/logs//test/../.././", "/var"},
        {"a//b///c", "a/b/c"},
        {"///a//b//", "/a/b"},
        {"a/b/", "a/b"},
        {"/", "/"},
        {"//", "/"},
        {"///", "/"},
        {"/..", "/"},
        {"/../a", "/a"},
        {"../a", "../a"},
        {"a/../..", ".."},
        {"a/..", "."},
        {".", "."},
        {"", ""},
    };
    for (const auto& r : rows) {
        char buffer[kFS_PATH_SIZE];
        // The return value is the length of the normalised path without its terminator.
        EXPECT_EQ(Fs__PathNormalize(r.path, buffer, sizeof buffer), std::strlen(r.normal)) << r.path;
        EXPECT_STREQ(buffer, r.normal) << r.path;
    }
}

TEST(FsPathNormalize, ReportsTheFullLengthWhenTheBufferIsShort)
{
    char buffer[4];
    // The full result "/ab/cd" has 6 characters; with 4 bytes only "/ab" and the terminator fit,
    // yet 6 is returned so the caller can tell the text was cut.
    EXPECT_EQ(Fs__PathNormalize("/ab/./cd/", buffer, sizeof buffer), 6u);
    EXPECT_STREQ(buffer, "/ab");
    // A zero size still reports the length 3.
    EXPECT_EQ(Fs__PathNormalize("abc", buffer, 0), 3u);
    // A null path gives 0 and leaves an empty string.
    EXPECT_EQ(Fs__PathNormalize(nullptr, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(FsTest, MkDirRejectsNullAndEmptyPathsQuietly)
{
    plenar_testing::log_capture log;
    // Null and empty input are refused with EINVAL and log nothing.
    EXPECT_EQ(Fs__MkDir(nullptr, 0755), EINVAL);
    EXPECT_EQ(Fs__MkDir("", 0755), EINVAL);
    EXPECT_TRUE(log.lines().empty()) << log.dump();
}

TEST_F(FsTest, MkDirOfAnExistingDirectorySucceedsQuietly)
{
    plenar_testing::log_capture log;
    EXPECT_EQ(Fs__MkDir(mRoot.c_str(), 0755), 0);
    // A trailing slash normalises to the same existing directory.
    EXPECT_EQ(Fs__MkDir((mRoot + "/").c_str(), 0755), 0);
    EXPECT_TRUE(log.lines().empty()) << log.dump();
}

TEST_F(FsTest, MkDirCreatesTheMissingLevelsWithThePermissionBitsOfTheMode)
{
    plenar_testing::log_capture log;
    // The mask is process-wide, so it is set to a known 022 for the two calls and restored right
    // after; neither 0750 nor 01755 has a bit that 022 clears.
    const mode_t oldMask = ::umask(022);
    const int made = Fs__MkDir(at("one/two/three").c_str(), 0750);
    // The path normalises to sticky/y before any level is made.
    const int masked = Fs__MkDir(at("sticky//./x/../y/").c_str(), 01755 | S_IFREG);
    ::umask(oldMask);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(masked, 0);
    // Intermediate levels get the same mode as the last one.
    for (const char* dir : {"one", "one/two", "one/two/three"})
        EXPECT_EQ(fs::status(at(dir)).permissions(), fs::perms(0750)) << dir;
    // 01755 | S_IFREG comes out as 0755: the sticky and file-type bits are not applied.
    EXPECT_EQ(fs::status(at("sticky/y")).permissions(), fs::perms(0755));
    // ".." is resolved in the text: "x" is never made.
    EXPECT_FALSE(fs::exists(at("sticky/x")));
    EXPECT_TRUE(log.lines().empty()) << log.dump();
}

TEST_F(FsTest, MkDirOverAFileFailsWithTheErrorOfTheFailingLevel)
{
    writeFile("file");
    struct row {
        const char* path;
        int error;
        const char* failed;
        const char* text;
    };
    // For "file" the existing regular file gives EEXIST; for "file/sub/deeper" creation fails at
    // "file/sub" with ENOTDIR, and the log names that level, not the full path.
    const row rows[] = {
        {"file", EEXIST, "file", "File exists"},
        {"file/sub/deeper", ENOTDIR, "file/sub", "Not a directory"},
    };
    for (const auto& r : rows) {
        plenar_testing::log_capture log;
        EXPECT_EQ(Fs__MkDir(at(r.path).c_str(), 0755), r.error) << r.path;
        const std::string message = "fail: mkdir <" + at(r.failed) + "> (" + r.text + ")";
        EXPECT_TRUE(log.has(kLOG_ERROR, "Fs__MkDir", message)) << log.dump();
    }
}

TEST_F(FsTest, MkDirChecksTheLengthOfTheNormalisedPath)
{
    // 5000 characters that normalise to a short path are fine...
    std::string detour = mRoot;
    // Each "/x/.." cancels lexically, so more than 5000 characters normalise to mRoot/made.
    while (detour.size() < 5000)
        detour += "/x/..";
    detour += "/made";
    EXPECT_EQ(Fs__MkDir(detour.c_str(), 0755), 0);
    EXPECT_TRUE(fs::is_directory(at("made")));

    // ...4096 normalised characters are not.
    const std::string tooLong = at(std::string(4095 - mRoot.size(), 'n'));
    ASSERT_EQ(tooLong.size(), 4096u);
    plenar_testing::log_capture log;
    EXPECT_EQ(Fs__MkDir(tooLong.c_str(), 0755), EINVAL);
    EXPECT_TRUE(log.has(kLOG_ERROR, "Fs__MkDir", "fail: PathNormalize <" + tooLong + "> (min-size:4096, size:4096)"))
        << log.dump();
    // The removal function applies the same normalisation limit and logs the same text under its
    // own name.
    EXPECT_FALSE(Fs__RmEmptyDirsR(tooLong.c_str()));
    EXPECT_TRUE(log.has(kLOG_ERROR, "Fs__RmEmptyDirsR", "fail: PathNormalize <" + tooLong + "> (min-size:4096, size:4096)"))
        << log.dump();
}

TEST_F(FsTest, RmEmptyDirsRRemovesATreeOfEmptyDirectoriesDeepestFirst)
{
    makeDirs("t/a/b");
    plenar_testing::log_capture log;
    // Trailing slashes are normalised away. The leaf logs as done, while each parent, emptied by
    // the recursion, logs as exec with empty:true, so removal runs from t/a/b up to t.
    EXPECT_TRUE(Fs__RmEmptyDirsR((at("t") + "//").c_str()));
    EXPECT_FALSE(fs::exists(at("t")));
    std::vector<std::string> messages;
    for (const auto& line : log.lines())
        messages.push_back(line.message);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "done: rmdir <" + at("t/a/b") + ">",
                            "exec: rmdir <" + at("t/a") + "> (empty:true)",
                            "exec: rmdir <" + at("t") + "> (empty:true)",
                        }));
}

TEST_F(FsTest, RmEmptyDirsRKeepsTheAncestorsOfAFileAndRemovesEmptySiblings)
{
    makeDirs("t/keep/deep");
    makeDirs("t/gone/deep");
    makeDirs("t/empty");
    writeFile("t/keep/deep/file");
    // False because t still holds keep/deep/file, yet the empty branches beside it are removed.
    EXPECT_FALSE(Fs__RmEmptyDirsR(at("t").c_str()));
    EXPECT_TRUE(fs::exists(at("t/keep/deep/file")));
    EXPECT_FALSE(fs::exists(at("t/gone")));
    EXPECT_FALSE(fs::exists(at("t/empty")));
}

TEST_F(FsTest, RmEmptyDirsRDoesNotFollowSymbolicLinks)
{
    makeDirs("outside/empty");
    makeDirs("t/sub");
    fs::create_directory_symlink(at("outside"), at("t/sub/link"));
    // The link is neither followed nor removed, so t/sub stays non-empty, the result is false and
    // outside/empty survives.
    EXPECT_FALSE(Fs__RmEmptyDirsR(at("t").c_str()));
    EXPECT_TRUE(fs::is_directory(at("outside/empty")));
    EXPECT_TRUE(fs::is_symlink(at("t/sub/link")));
    // Starting at the link itself does not reach its target either.
    EXPECT_FALSE(Fs__RmEmptyDirsR(at("t/sub/link").c_str()));
    EXPECT_TRUE(fs::is_directory(at("outside/empty")));
}

TEST_F(FsTest, RmEmptyDirsROnMissingFilesAndBadPaths)
{
    writeFile("file");
    plenar_testing::log_capture log;
    // A missing path has nothing to remove and counts as success; a regular file, a null path and
    // an empty path give false, all without logging.
    EXPECT_TRUE(Fs__RmEmptyDirsR(at("missing/dir").c_str()));
    EXPECT_FALSE(Fs__RmEmptyDirsR(at("file").c_str()));
    EXPECT_FALSE(Fs__RmEmptyDirsR(nullptr));
    EXPECT_FALSE(Fs__RmEmptyDirsR(""));
    EXPECT_TRUE(fs::exists(at("file")));
    EXPECT_TRUE(log.lines().empty()) << log.dump();
}

TEST_F(FsTest, RmEmptyDirsRSkipsEntriesWhosePathDoesNotFitTheBuffer)
{
    makeDirs("t/short");
    makeDirs("t/a-much-longer-name");
    std::string path = at("t");
    // The buffer overload works in place on a path of given length and capacity: appending
    // "/short" needs path.size() + 7 bytes with the terminator and fits in path.size() + 8, while
    // "/a-much-longer-name" needs path.size() + 20, the size the warning reports.
    const std::size_t size = path.size() + 8; // room for "/short" but not the other
    std::vector<char> buffer(size);
    std::memcpy(buffer.data(), path.c_str(), path.size() + 1);

    plenar_testing::log_capture log;
    // False since t keeps the skipped directory and its rmdir fails; afterwards the buffer holds
    // the original path again.
    EXPECT_FALSE(Fs__RmEmptyDirsR(buffer.data(), path.size(), size));
    EXPECT_STREQ(buffer.data(), path.c_str());
    EXPECT_FALSE(fs::exists(at("t/short")));
    EXPECT_TRUE(fs::exists(at("t/a-much-longer-name")));
    const std::string tooLong = "fail: path is too long (size:" + std::to_string(path.size() + 20) +
                                ", max-size:" + std::to_string(size) + ")";
    EXPECT_TRUE(log.has(kLOG_WARNING, "Fs__RmEmptyDirsR", tooLong)) << log.dump();
    EXPECT_TRUE(log.has(kLOG_WARNING, "Fs__RmEmptyDirsR", "fail: rmdir <" + path + "> (Directory not empty)"))
        << log.dump();
}

TEST_F(FsTest, TestDirPath)
{
    writeFile("file");
    plenar_testing::log_capture log;
    // A directory answers true and a regular file false, both without logging; only a failed stat
    // is logged, at debug level.
    EXPECT_TRUE(Fs__TestDirPath(mRoot.c_str()));
    EXPECT_FALSE(Fs__TestDirPath(at("file").c_str()));
    EXPECT_TRUE(log.lines().empty()) << log.dump();
    EXPECT_FALSE(Fs__TestDirPath(at("missing").c_str()));
    EXPECT_TRUE(log.has(kLOG_DEBUG, "Fs__TestDirPath", "fail: stat <" + at("missing") + "> (No such file or directory)"))
        << log.dump();
    EXPECT_FALSE(Fs__TestDirPath(nullptr));
}

TEST_F(FsTest, GetFileSize)
{
    writeFile("five", "12345");
    writeFile("empty", "");
    std::uint64_t size = 99;
    // The sentinel 99 shows that a failed call leaves size untouched.
    EXPECT_TRUE(Fs__GetFileSize(at("five").c_str(), size));
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(Fs__GetFileSize(at("empty").c_str(), size));
    EXPECT_EQ(size, 0u);

    plenar_testing::log_capture log;
    size = 99;
    EXPECT_FALSE(Fs__GetFileSize(at("missing").c_str(), size));
    EXPECT_EQ(size, 99u);
    EXPECT_TRUE(log.has(kLOG_WARNING, "Fs__GetFileSize", "fail: stat <" + at("missing") + "> (No such file or directory)"))
        << log.dump();
}

TEST_F(FsTest, GetFileCountCountsRegularFilesOnly)
{
    writeFile("one");
    writeFile("two");
    makeDirs("sub");
    writeFile("sub/nested");
    fs::create_symlink(at("one"), at("link"));
    // Only regular files directly inside are counted: one and two, not sub, its nested file or the
    // link.
    EXPECT_EQ(Fs__GetFileCount(mRoot.c_str()), 2u);
    EXPECT_EQ(Fs__GetFileCount(at("sub").c_str()), 1u);
    // A missing path and a regular file both count 0.
    EXPECT_EQ(Fs__GetFileCount(at("missing").c_str()), 0u);
    EXPECT_EQ(Fs__GetFileCount(at("one").c_str()), 0u);
}

TEST_F(FsTest, EstimateDiskUsage)
{
    std::uint64_t used = 0, available = 0, total = 0;
    // Values depend on the host file system, so only their relations to total are checked.
    ASSERT_TRUE(Fs__EstimateDiskUsage(mRoot.c_str(), used, available, total));
    EXPECT_GT(total, 0u);
    EXPECT_LE(used, total);
    EXPECT_LE(available, total);

    plenar_testing::log_capture log;
    EXPECT_FALSE(Fs__EstimateDiskUsage(at("missing").c_str(), used, available, total));
    EXPECT_TRUE(log.has(kLOG_ERROR, "Fs__EstimateDiskUsage",
                        "fail: statvfs <" + at("missing") + "> (No such file or directory)"))
        << log.dump();
}

TEST(FsDiskUsage, FileSystemWithoutBlocksIsRefused)
{
    std::uint64_t used = 0, available = 0, total = 0;
    // /proc reports zero blocks, which the function refuses with a warning; without a proc file
    // system the test is skipped.
    if (!fs::exists("/proc/self"))
        GTEST_SKIP() << "no proc file system";
    plenar_testing::log_capture log;
    EXPECT_FALSE(Fs__EstimateDiskUsage("/proc", used, available, total));
    EXPECT_TRUE(log.has(kLOG_WARNING, "Fs__EstimateDiskUsage", "fail: statvfs </proc> (blocks:0)")) << log.dump();
}

// Collects lines; answers false for the line numbered `stopAt` (1-based).
struct line_sink {
    std::vector<std::string> lines;
    // With stopAt 0 the callback never answers false, since lines.size() is at least 1 after each
    // push.
    std::size_t stopAt = 0;
    std::function<bool(const std::string&)> callback()
    {
        return [this](const std::string& line) {
            lines.push_back(line);
            return lines.size() != stopAt;
        };
    }
};

TEST(FsLoadTextStream, CallsBackOncePerLine)
{
    struct row {
        const char* text;
        char delimiter;
        std::size_t stopAt;
        bool result;
        std::vector<std::string> lines;
    };
    const row rows[] = {
        {"one\ntwo\nthree", '\n', 0, true, {"one", "two", "three"}},
        {"one\ntwo\nthree\n", '\n', 0, true, {"one", "two", "three"}},
        {"one\n\nthree", '\n', 0, true, {"one", "", "three"}},
        {"", '\n', 0, true, {}},
        {"a;b;c", ';', 0, true, {"a", "b", "c"}},
        {"one\ntwo\nthree", '\n', 2, false, {"one", "two"}},
    };
    for (const auto& r : rows) {
        std::istringstream in(r.text);
        line_sink sink;
        sink.stopAt = r.stopAt;
        EXPECT_EQ(Fs__LoadTextStream(in, r.delimiter, sink.callback()), r.result) << r.text;
        EXPECT_EQ(sink.lines, r.lines) << r.text;
    }
}

TEST(FsLoadTextStream, FailedStreamThrowsNotFound)
{
    // A stream already in fail or bad state throws not_found_error before any line is passed and
    // logs it as an error.
    for (auto state : {std::ios::failbit, std::ios::badbit}) {
        plenar_testing::log_capture log;
        std::istringstream in("text");
        in.setstate(state);
        line_sink sink;
        EXPECT_THROW(Fs__LoadTextStream(in, '\n', sink.callback()), Tarvo::not_found_error);
        EXPECT_TRUE(sink.lines.empty());
        EXPECT_TRUE(log.has(kLOG_ERROR, "Fs__LoadTextStream", "fail: not_found_error")) << log.dump();
    }
}

TEST(FsLoadTextStream, EmptyCallbackRaisesBadFunctionCall)
{
    std::istringstream in("line");
    // Calling the empty std::function on the first line throws std::bad_function_call, which
    // passes out to the caller.
    EXPECT_THROW(Fs__LoadTextStream(in, '\n', {}), std::bad_function_call);
}

TEST_F(FsTest, LoadTextFileByLines)
{
    writeFile("lines", "first\nsecond\n");
    line_sink sink;
    EXPECT_TRUE(Fs__LoadTextFile(at("lines").c_str(), '\n', sink.callback()));
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"first", "second"}));

    plenar_testing::log_capture log;
    // A file that cannot be opened throws not_found_error and logs at debug level; a null path
    // throws too.
    EXPECT_THROW(Fs__LoadTextFile(at("missing").c_str(), '\n', sink.callback()), Tarvo::not_found_error);
    EXPECT_TRUE(log.has(kLOG_DEBUG, "Fs__LoadTextFile", "fail: open <" + at("missing") + ">")) << log.dump();
    EXPECT_THROW(Fs__LoadTextFile(nullptr, '\n', sink.callback()), Tarvo::not_found_error);
}

TEST_F(FsTest, LoadTextFileWhole)
{
    // The length is given explicitly so the embedded '\0' stays among the 30 bytes; the whole load
    // returns them unchanged, including the blank line and the missing final newline.
    const std::string content("first line\nsecond\0line\n\nno end", 30);
    writeFile("text", content);
    writeFile("empty", "");
    EXPECT_EQ(Fs__LoadTextFile(at("text")), content);
    EXPECT_EQ(Fs__LoadTextFile(at("empty")), "");
    // 12305 bytes: more than three 4096-byte blocks and not a multiple of 4096.
    std::string big(3 * 4096 + 17, 'b');
    writeFile("big", big);
    EXPECT_EQ(Fs__LoadTextFile(at("big")), big);

    plenar_testing::log_capture log;
    EXPECT_THROW(Fs__LoadTextFile(at("missing")), Tarvo::not_found_error);
    EXPECT_TRUE(log.has(kLOG_DEBUG, "Fs__LoadTextFile", "fail: ifstream <" + at("missing") + "> (No such file or directory)"))
        << log.dump();
}

// A directory opens like a file but cannot be read: that is a missing text,
// not an empty one.
TEST_F(FsTest, LoadTextFileOfADirectoryIsNotFound)
{
    makeDirs("dir");
    plenar_testing::log_capture log;
    line_sink sink;
    // The line-wise load opens the directory, then fails when the stream stage reads it, so the
    // error is logged by Fs__LoadTextStream.
    EXPECT_THROW(Fs__LoadTextFile(at("dir").c_str(), '\n', sink.callback()), Tarvo::not_found_error);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_TRUE(log.has(kLOG_ERROR, "Fs__LoadTextStream", "fail: not_found_error")) << log.dump();

    // The whole-file load reports the directory through its own debug message carrying the
    // system's error text.
    EXPECT_THROW(Fs__LoadTextFile(at("dir")), Tarvo::not_found_error);
    EXPECT_TRUE(log.has(kLOG_DEBUG, "Fs__LoadTextFile", "fail: ifstream <" + at("dir") + "> (Is a directory)"))
        << log.dump();
}

} // namespace
