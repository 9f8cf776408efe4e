// The command line: every option in both spellings, the defaults, and a
// clear one-line fault for each bad value.
#include "scene_options.h"

#include <gtest/gtest.h>

namespace plenar_scenes {
namespace {

TEST(SceneOptions, Defaults)
{
    // An empty argument list must yield every default.
    const scene_options o = ParseOptions({});
    EXPECT_EQ(o.out, ".");
    EXPECT_EQ(o.seed, 1u);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_EQ(o.fps, 25);
    EXPECT_FALSE(o.duration);
    EXPECT_FALSE(o.vehicles);
    EXPECT_EQ(o.level, difficulty::normal);
    EXPECT_EQ(o.font, 0);
}

TEST(SceneOptions, EveryOptionSetsItsValue)
{
    // Both spellings are mixed, "--opt value" and "--opt=value". The seed is the largest
    // std::uint64_t value, so it must parse without overflow.
    const scene_options o = ParseOptions({"--out", "/tmp/x", "--seed=18446744073709551615", "--size", "1920x1080",
                                          "--fps", "30", "--duration=2.5", "--difficulty", "hard", "--font", "2"});
    EXPECT_EQ(o.out, "/tmp/x");
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    EXPECT_EQ(o.fps, 30);
    EXPECT_DOUBLE_EQ(*o.duration, 2.5);
    EXPECT_EQ(o.level, difficulty::hard);
    EXPECT_EQ(o.font, 2);
    // This is a separate parse because --duration and --vehicles together are refused, as a case
    // below shows.
    EXPECT_EQ(*ParseOptions({"--vehicles", "12"}).vehicles, 12);
    EXPECT_TRUE(ParseOptions({"-h"}).help);
    EXPECT_TRUE(ParseOptions({"--version"}).version);
}

struct bad_case {
    std::vector<std::string> args;
    const char* says;
};

// PrintTo lets gtest show a failing case as its arguments joined by spaces, instead of as raw
// bytes.
void PrintTo(const bad_case& c, std::ostream* os)
{
    for (const std::string& a : c.args)
        *os << a << ' ';
}

class BadOptions : public testing::TestWithParam<bad_case> {};

TEST_P(BadOptions, AreRefusedWithTheReason)
{
    const bad_case& c = GetParam();
    try {
        ParseOptions(c.args);
        // This line is reached only if ParseOptions returned normally. Any exception other than
        // usage_error escapes, and gtest reports it as a failure.
        FAIL() << "accepted";
    } catch (const usage_error& e) {
        const std::string text = e.what();
        // The message must contain the case's expected fragment and must not span more than one
        // line.
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
    }
}

// Limits are probed from the refused side: fps 0 and 121, font 4, a width of 1921 and an odd
// width. The tests above accept 30 fps, font 2 and 1920x1080.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptions,
    testing::Values(bad_case{{"--colour", "red"}, "unknown option --colour"},
                    bad_case{{"scene.mp4"}, "unexpected argument \"scene.mp4\""},
                    bad_case{{"--seed"}, "--seed needs a value"}, bad_case{{"--seed", "-1"}, "--seed must be"},
                    bad_case{{"--seed", "12ab"}, "--seed must be"}, bad_case{{"--size", "640"}, "--size must be"},
                    bad_case{{"--size", "1921x1080"}, "--size must be"},
                    bad_case{{"--size", "641x480"}, "--size must be"}, // odd: 4:2:0 video needs even sizes
                    bad_case{{"--size", "100x80"}, "--size must be"}, bad_case{{"--size", "x"}, "--size must be"},
                    bad_case{{"--fps", "0"}, "--fps must be"}, bad_case{{"--fps", "121"}, "--fps must be"},
                    bad_case{{"--duration", "0"}, "--duration must be"},
                    bad_case{{"--duration", "nan"}, "--duration must be"},
                    bad_case{{"--vehicles", "0"}, "--vehicles must be"},
                    bad_case{{"--duration", "2", "--vehicles", "3"}, "not both"},
                    bad_case{{"--difficulty", "extreme"}, "--difficulty must be easy, normal or hard"},
                    bad_case{{"--font", "4"}, "--font must be"}, bad_case{{"--out="}, "--out must name"},
                    bad_case{{"--help=yes"}, "--help takes no value"}));

} // namespace
} // namespace plenar_scenes
