// The seat-belt configuration as the deliverable reads it at creation: the
// texts of the configuration's rules, each making a unit or none, with the
// reader's line naming the member that broke a rule.
#include "sbr_plugin_kit.h"

#include <string>

namespace sbr_testing {
namespace {

// One configuration text and, when it is refused, the function and message of the reader's failing
// line.
struct conf_case {
    const char* name;
    std::string text;
    const char* function; // null: accepted
    const char* message;
};

class SbrConfAtCreation : public SbrPluginTest, public ::testing::WithParamInterface<conf_case> {};

TEST_P(SbrConfAtCreation, MakesAUnitOrNone)
{
    const conf_case& c = GetParam();
    // Creation must succeed exactly when the case names no failing function.
    const bool created = create(c.text);
    EXPECT_EQ(created, c.function == nullptr) << log.dump();
    if (c.function != nullptr) {
        // A refusal leaves two level-1 lines: the rule's own line naming the member, and the
        // creation's failure to unpack.
        EXPECT_TRUE(log.has(1, c.function, c.message)) << log.dump();
        EXPECT_TRUE(log.has(1, "Unit__Create", "fail: Json__UnpackConf")) << log.dump();
    }
}

// The lambda names each instance after its case, which gtest needs to be letters, digits and
// underscores. grid-size is refused with one or three values or with 0 or 256 across. min-conf 100
// is accepted while 101 is refused, and an integer clip-limit is accepted where text is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, SbrConfAtCreation,
    ::testing::Values(
        conf_case{"without_contrast", SbrConf(50), nullptr, nullptr},
        conf_case{"contrast_without_clahe", SbrConf(50, "{}"), "_T_unpack_contrast", "fail: param #/clahe is absent"},
        conf_case{"clahe_defaults", SbrConf(50, R"({"clahe": {}})"), nullptr, nullptr},
        conf_case{"grid_of_one", SbrConf(50, R"({"clahe": {"grid-size": [4]}})"), "_T_unpack_contrast",
                  "fail: param #/grid-size has invalid type"},
        conf_case{"grid_of_three", SbrConf(50, R"({"clahe": {"grid-size": [4, 4, 4]}})"), "_T_unpack_contrast",
                  "fail: param #/grid-size has invalid type"},
        conf_case{"grid_above_255", SbrConf(50, R"({"clahe": {"grid-size": [256, 4]}})"), "_T_unpack_contrast",
                  "fail: param #/grid-size has invalid type"},
        conf_case{"grid_zero_across", SbrConf(50, R"({"clahe": {"grid-size": [0, 4]}})"), "_T_unpack_contrast",
                  "fail: param #/grid-size has invalid type"},
        conf_case{"clip_limit_text", SbrConf(50, R"({"clahe": {"clip-limit": "high"}})"), "_T_unpack_contrast",
                  "fail: param #/clip-limit has invalid type"},
        conf_case{"clip_limit_int", SbrConf(50, R"({"clahe": {"clip-limit": 2}})"), nullptr, nullptr},
        conf_case{"min_conf_100", SbrConf(100), nullptr, nullptr},
        conf_case{"min_conf_101", SbrConf(101), "Json__UnpackConf", "fail: param #/min-conf has invalid value"},
        conf_case{"engine_refused",
                  SbrConf(50, "", R"([{"dev-type": "cpu", "dev-order": 0, "caps-count": 1, "flags": []}])"),
                  "_T_unpack_engine", "fail: param #/dev-type has invalid type"},
        conf_case{"not_json", "{", "Json__UnpackConf", "fail: param <#/> has invalid value"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sbr_testing
