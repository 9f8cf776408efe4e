// The seat-belt configuration reader: a table of texts, each with what it
// reads as or the lines that reject it.
#include "tarvo/support/sbr/sbr_json.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Tarvo::Support::SbrBundle::detector_conf;
using Tarvo::Support::SbrBundle::Json__UnpackConf;

// Same texts as the tags in sbr_json.cpp, so each expected line names the function that must have
// logged it.
constexpr char kTop[] = "Json__UnpackConf";
constexpr char kContrast[] = "_T_unpack_contrast";

// One log line as level, tagging function and exact message. Level 1 is an error line and level 4
// the debug "done".
struct expected_line {
    int level;
    const char* function;
    std::string message;
};

struct conf_case {
    const char* name;
    std::string text;
    bool accepted;
    // Left null for rejected texts. The test runs it only when the text was accepted.
    std::function<void(const detector_conf&)> check; // accepted cases
    // Matched as a subsequence of the captured log: other lines may come between, but these must
    // appear in this order.
    std::vector<expected_line> lines;                // in this order, among others
};

// A text with `contrast` (a member text, or empty for none) and `limits`.
std::string Text(const std::string& contrast, const std::string& limits = R"({"min-conf": 50})",
                 const std::string& engines = "[]")
{
    // For example Text("{}") gives {"contrast": {}, "engines": [], "limits": {"min-conf": 50}}.
    std::string text = "{";
    // An empty contrast omits the member altogether, which is different from an empty object.
    if (!contrast.empty())
        text += R"("contrast": )" + contrast + ", ";
    text += R"("engines": )" + engines + R"(, "limits": )" + limits + "}";
    return text;
}

const std::vector<conf_case>& Cases()
{
    // Built once and kept, because ValuesIn reads the table when the suite is instantiated and
    // each case's name becomes a test name.
    static const std::vector<conf_case> cases = {
        {"no_contrast_disables_equalisation", Text(""), true,
         [](const detector_conf& c) {
             EXPECT_FALSE(c.clahe.enabled);
             // The default limits text has min-conf 50, read as the fraction 0.5.
             EXPECT_DOUBLE_EQ(c.min_conf, 0.5);
             EXPECT_TRUE(c.engines.empty());
         },
         {{4, kTop, "done"}}},
        {"empty_contrast_lacks_clahe", Text("{}"), false, nullptr,
         {{1, kContrast, "fail: param #/clahe is absent"}, {1, kTop, "fail: param #/contrast has invalid type"}}},
        {"contrast_not_an_object", Text("[1]"), false, nullptr, {{1, kTop, "fail: param #/contrast has invalid type"}}},
        {"clahe_not_an_object", Text(R"({"clahe": 3})"), false, nullptr,
         {{1, kContrast, "fail: param #/clahe has invalid type"}, {1, kTop, "fail: param #/contrast has invalid type"}}},
        {"empty_clahe_takes_defaults", Text(R"({"clahe": {}})"), true,
         [](const detector_conf& c) {
             EXPECT_TRUE(c.clahe.enabled);
             // Without clip-limit the reader's default of 10.0 applies, and the grid stays 8 by 8.
             EXPECT_DOUBLE_EQ(c.clahe.clip_limit, 10.0);
             EXPECT_EQ(c.clahe.grid_w, 8u);
             EXPECT_EQ(c.clahe.grid_h, 8u);
         },
         {}},
        {"grid_of_one", Text(R"({"clahe": {"grid-size": [4]}})"), false, nullptr,
         {{1, kContrast, "fail: param #/grid-size has invalid type"}}},
        {"grid_of_three", Text(R"({"clahe": {"grid-size": [4, 4, 4]}})"), false, nullptr,
         {{1, kContrast, "fail: param #/grid-size has invalid type"}}},
        {"grid_above_255", Text(R"({"clahe": {"grid-size": [256, 4]}})"), false, nullptr,
         {{1, kContrast, "fail: param #/grid-size has invalid type"}}},
        {"grid_negative", Text(R"({"clahe": {"grid-size": [4, -1]}})"), false, nullptr,
         {{1, kContrast, "fail: param #/grid-size has invalid type"}}},
        {"grid_real", Text(R"({"clahe": {"grid-size": [4.5, 4]}})"), false, nullptr,
         {{1, kContrast, "fail: param #/grid-size has invalid type"}}},
        {"grid_not_an_array", Text(R"({"clahe": {"grid-size": 4}})"), false, nullptr,
         {{1, kContrast, "fail: param #/grid-size has invalid type"}}},
        // No tiles cannot be equalised: refused like the other counts out of range.
        {"grid_zero_across", Text(R"({"clahe": {"grid-size": [0, 4]}})"), false, nullptr,
         {{1, kContrast, "fail: param #/grid-size has invalid type"}, {1, kTop, "fail: param #/contrast has invalid type"}}},
        {"grid_zero_down", Text(R"({"clahe": {"grid-size": [4, 0]}})"), false, nullptr,
         {{1, kContrast, "fail: param #/grid-size has invalid type"}}},
        {"grid_of_single_tiles", Text(R"({"clahe": {"grid-size": [1, 1]}})"), true,
         [](const detector_conf& c) {
             // One tile each way is the smallest grid accepted.
             EXPECT_EQ(c.clahe.grid_w, 1u);
             EXPECT_EQ(c.clahe.grid_h, 1u);
         },
         {}},
        {"grid_across_then_down", Text(R"({"clahe": {"grid-size": [3, 255]}})"), true,
         [](const detector_conf& c) {
             // The first number is the count across and the second the count down. 255 is the
             // largest count accepted.
             EXPECT_EQ(c.clahe.grid_w, 3u);
             EXPECT_EQ(c.clahe.grid_h, 255u);
         },
         {}},
        {"clip_limit_text", Text(R"({"clahe": {"clip-limit": "high"}})"), false, nullptr,
         {{1, kContrast, "fail: param #/clip-limit has invalid type"}}},
        {"clip_limit_int", Text(R"({"clahe": {"clip-limit": 2}})"), true,
         [](const detector_conf& c) { EXPECT_DOUBLE_EQ(c.clahe.clip_limit, 2.0); }, {}},
        {"clip_limit_real", Text(R"({"clahe": {"clip-limit": 2.5}})"), true,
         [](const detector_conf& c) { EXPECT_DOUBLE_EQ(c.clahe.clip_limit, 2.5); }, {}},
        {"min_conf_100", Text("", R"({"min-conf": 100})"), true,
         [](const detector_conf& c) { EXPECT_DOUBLE_EQ(c.min_conf, 1.0); }, {}},
        {"min_conf_0", Text("", R"({"min-conf": 0})"), true,
         [](const detector_conf& c) { EXPECT_DOUBLE_EQ(c.min_conf, 0.0); }, {}},
        {"min_conf_101", Text("", R"({"min-conf": 101})"), false, nullptr,
         {{1, kTop, "fail: param #/min-conf has invalid value"}}},
        {"min_conf_negative", Text("", R"({"min-conf": -1})"), false, nullptr,
         {{1, kTop, "fail: param #/min-conf has invalid value"}}},
        {"min_conf_real", Text("", R"({"min-conf": 50.5})"), false, nullptr,
         {{1, kTop, "fail: param #/min-conf has invalid type"}}},
        {"min_conf_absent", Text("", "{}"), false, nullptr, {{1, kTop, "fail: param #/min-conf is absent"}}},
        {"limits_absent", R"({"engines": []})", false, nullptr, {{1, kTop, "fail: param #/limits is absent"}}},
        {"limits_not_an_object", Text("", "[]"), false, nullptr, {{1, kTop, "fail: param #/limits has invalid type"}}},
        {"engines_absent", R"({"limits": {"min-conf": 5}})", false, nullptr,
         {{1, kTop, "fail: param #/engines is absent"}}},
        {"engines_not_an_array", Text("", R"({"min-conf": 5})", "{}"), false, nullptr,
         {{1, kTop, "fail: param #/engines has invalid type"}}},
        {"engine_not_an_object", Text("", R"({"min-conf": 5})", "[1]"), false, nullptr,
         {{1, kTop, "fail: param #/engines has invalid type"}}},
        {"engine_refused", Text("", R"({"min-conf": 5})", R"([{"dev-type": "cpu", "dev-order": 0, "caps-count": 1, "flags": []}])"),
         false, nullptr,
         {{1, "_T_unpack_engine", "fail: param #/dev-type has invalid type"},
          {1, kTop, "fail: param #/engines has invalid type"}}},
        {"engines_in_order",
         Text("", R"({"min-conf": 5})",
              R"([{"dev-type": "NVIDIA-GPU", "dev-order": 1, "caps-count": 2, "flags": ["RaskF_DNN_FP16"]},
                  {"dev-type": "CPU", "dev-order": 0, "caps-count": 1, "flags": []}])"),
         true,
         [](const detector_conf& c) {
             // ASSERT_EQ here leaves only the lambda, so the indexing below is skipped when the
             // count is wrong.
             ASSERT_EQ(c.engines.size(), 2u);
             EXPECT_EQ(c.engines[0].dev_type, RaskDNN_DEV_NVIDIA_GPU);
             EXPECT_EQ(c.engines[0].dev_order, 1);
             EXPECT_EQ(c.engines[0].caps_count, 2);
             // The "RaskF_DNN_FP16" flag turns fp16 on, while int8, absent from the flags, stays
             // at the default mode.
             EXPECT_EQ(c.engines[0].fp16, RaskDNN_MODE_ON);
             EXPECT_EQ(c.engines[0].int8, RaskDNN_MODE_DEFAULT);
             EXPECT_EQ(c.engines[0].enabled, 1u);
             // The second engine keeps its place, so the text's order is kept.
             EXPECT_EQ(c.engines[1].dev_type, RaskDNN_DEV_CPU);
         },
         {}},
        {"root_not_an_object", "[]", false, nullptr, {{1, kTop, "fail: param <#/> has invalid value"}}},
        {"not_json", "{engines", false, nullptr, {{1, kTop, "fail: param <#/> has invalid value"}}},
        {"unknown_members_ignored", R"({"x": 1, "engines": [], "limits": {"min-conf": 7, "y": 2}})", true,
         [](const detector_conf& c) { EXPECT_DOUBLE_EQ(c.min_conf, 0.07); }, {}},
    };
    return cases;
}

class SbrJsonTest : public ::testing::TestWithParam<conf_case> {};

TEST_P(SbrJsonTest, ReadsOrRejects)
{
    const conf_case& c = GetParam();
    plenar_testing::log_capture log;
    detector_conf conf;
    const bool accepted = Json__UnpackConf(&conf, c.text.c_str());
    // On a wrong verdict the test stops before running check or matching lines, and the captured
    // log is printed.
    ASSERT_EQ(accepted, c.accepted) << log.dump();
    if (accepted && c.check)
        c.check(conf);

    // The expected lines appear in this order.
    const auto lines = log.lines();
    // Cursor into the captured lines. It only moves forward, so expected lines must come in order.
    std::size_t at = 0;
    for (const auto& want : c.lines) {
        // Skips every line that differs in level, function or exact message from the wanted one.
        while (at < lines.size() && !(lines[at].level == want.level && lines[at].function == want.function &&
                                      lines[at].message == want.message))
            ++at;
        ASSERT_LT(at, lines.size()) << "missing " << want.function << ": " << want.message << "\n" << log.dump();
        // Steps past the matched line, so one log line cannot satisfy two expectations.
        ++at;
    }
    if (!accepted) {
        // A rejected text must never reach the debug "done" line, which Json__UnpackConf logs only
        // on success.
        EXPECT_EQ(log.count(4, kTop, "done"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SbrJsonTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SbrJson, NullTextIsRefused)
{
    plenar_testing::log_capture log;
    detector_conf conf;
    // A null text is refused. No log line is checked here.
    EXPECT_FALSE(Json__UnpackConf(&conf, nullptr));
}

} // namespace
