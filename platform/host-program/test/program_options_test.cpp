/*
 * Unit tests for ParseOptions, which turns an argument list into program_options or throws
 * usage_error. They cover the defaults when only a description is given and the short and long
 * spellings of each valued option. They also check that help and version skip the description
 * requirement, how "--" and a lone "-" are handled, and the exact message for each rejected input.
 */
#include "program_options.h"

#include <gtest/gtest.h>

namespace plenar_host_program {
namespace {

using namespace std::chrono_literals;

TEST(ProgramOptions, DefaultsWithOnlyADescription)
{
    // With no other options, output, detections and log file stay empty, and duration stays unset
    // rather than getting a default.
    const program_options o = ParseOptions({"p.json"});
    EXPECT_EQ(o.description, "p.json");
    EXPECT_EQ(o.output, "");
    EXPECT_EQ(o.detections, "");
    EXPECT_FALSE(o.duration.has_value());
    EXPECT_EQ(o.log_level, kDefaultLogLevel);
    EXPECT_EQ(o.log_file, "");
    EXPECT_FALSE(o.help);
}

TEST(ProgramOptions, EveryOptionInBothSpellings)
{
    // Short options take their value as the next argument. Long options take it after "=". The
    // description may come last in either form.
    const program_options a = ParseOptions({"-o", "out.jsonl", "-d", "s.jsonl", "-t", "2.5", "-l", "4", "--log-file",
                                            "log.txt", "p.json"});
    const program_options b = ParseOptions({"--output=out.jsonl", "--detections=s.jsonl", "--duration=2.5",
                                            "--log-level=4", "--log-file=log.txt", "p.json"});
    for (const program_options& o : {a, b}) {
        EXPECT_EQ(o.output, "out.jsonl");
        EXPECT_EQ(o.detections, "s.jsonl");
        // Seconds are parsed as a decimal and kept in milliseconds, so "2.5" becomes 2500ms.
        EXPECT_EQ(o.duration, std::optional(2500ms));
        EXPECT_EQ(o.log_level, 4);
        EXPECT_EQ(o.log_file, "log.txt");
        EXPECT_EQ(o.description, "p.json");
    }
}

TEST(ProgramOptions, HelpAndVersionNeedNoDescription)
{
    EXPECT_TRUE(ParseOptions({"-h"}).help);
    // Help wins even with two positional arguments, which would otherwise raise the "one pipeline
    // description only" error.
    EXPECT_TRUE(ParseOptions({"--help", "a", "b"}).help);
    EXPECT_TRUE(ParseOptions({"--version"}).version);
}

TEST(ProgramOptions, DoubleDashEndsOptionsAndALoneDashIsADescription)
{
    // After "--" an argument that starts with dashes is taken as the description, and "-" alone is
    // never an option.
    EXPECT_EQ(ParseOptions({"--", "--odd.json"}).description, "--odd.json");
    EXPECT_EQ(ParseOptions({"-"}).description, "-");
}

TEST(ProgramOptions, FaultsAreUsageErrors)
{
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no pipeline description given"},
        {{"a", "b"}, "one pipeline description only, got \"b\" as well"},
        {{"--nope"}, "unknown option \"--nope\""},
        {{"--nope=1"}, "unknown option \"--nope\""},
        {{"-q"}, "unknown option \"-q\""},
        {{"-oout"}, "unknown option \"-oout\""},
        {{"p", "--output"}, "--output needs a value (FILE)"},
        {{"--output=", "p"}, "--output needs a non-empty value"},
        {{"--version=1"}, "--version takes no value"},
        {{"-l", "-1", "p"}, "--log-level must be a whole number from 0 to 5, not \"-1\""},
        {{"-l", "6", "p"}, "--log-level must be a whole number from 0 to 5, not \"6\""},
        {{"-l", "3x", "p"}, "--log-level must be a whole number from 0 to 5, not \"3x\""},
        {{"-t", "0", "p"}, "--duration must be a number of seconds above 0 and at most 86400, not \"0\""},
        {{"-t", "nan", "p"}, "--duration must be a number of seconds above 0 and at most 86400, not \"nan\""},
        {{"-t", "1e9", "p"}, "--duration must be a number of seconds above 0 and at most 86400, not \"1e9\""},
        {{"-t", "", "p"}, "--duration must be a number of seconds above 0 and at most 86400, not \"\""},
    };
    // ADD_FAILURE is non-fatal, so every case runs even after one is wrongly accepted. An
    // exception other than usage_error escapes the loop and fails the test. The cases show that
    // short options take no attached value ("-oout"), that the log level must be a whole number
    // from 0 to 5, and that "1e9" parses but exceeds the 86400-second cap.
    for (const auto& c : cases) {
        try {
            ParseOptions(c.args);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const usage_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace plenar_host_program
