// The make/model configuration: accepted texts with their values, and every
// refusal with the line that names the member.
#include "tarvo/support/mmr/mmr_json.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tarvo::Support::Mmr::Json__UnpackConf;
using Tarvo::Support::Mmr::unit_conf;

// This is one valid CPU engine entry, with an empty flag list and order 0; cases put it first in
// their engine arrays.
const char* const kCpu = R"({"dev-type":"CPU","dev-order":0,"caps-count":1,"flags":[]})";

// A configuration with the given engines text and limit values (texts, so a
// case can put any JSON there).
std::string Conf(const std::string& engines, const std::string& make = "50", const std::string& model = "60",
                 const std::string& cls = "70")
{
    // The limits are passed as raw text so that a case can insert strings, nulls or reals. For
    // example, Conf("[]") yields
    // {"engines":[],"limits":{"min-make-conf":50,"min-model-conf":60,"min-class-conf":70}}.
    return R"({"engines":)" + engines + R"(,"limits":{"min-make-conf":)" + make + R"(,"min-model-conf":)" + model +
           R"(,"min-class-conf":)" + cls + "}}";
}

TEST(MmrJson, AnEmptyDeviceListAndThreeLimitsAreAccepted)
{
    plenar_testing::log_capture log;
    unit_conf conf;
    ASSERT_TRUE(Json__UnpackConf(&conf, Conf("[]").c_str())) << log.dump();
    EXPECT_TRUE(conf.engines.empty());
    // Limits are written as percentages and stored as fractions, so 50 reads back as 0.5.
    EXPECT_DOUBLE_EQ(conf.min_make_conf, 0.5);
    EXPECT_DOUBLE_EQ(conf.min_model_conf, 0.6);
    EXPECT_DOUBLE_EQ(conf.min_class_conf, 0.7);
    // A successful unpack logs "done" at level 4 under Json__UnpackConf.
    EXPECT_TRUE(log.has(4, "Json__UnpackConf", "done"));
}

TEST(MmrJson, DevicesAreKeptInArrayOrder)
{
    unit_conf conf;
    // The second engine lists RaskF_DNN_FP16, which switches fp16 on; int8 is not listed, so it
    // keeps its default mode.
    const std::string engines = std::string("[") + kCpu +
                                R"(,{"dev-type":"NVIDIA-GPU","dev-order":1,"caps-count":2,"flags":["RaskF_DNN_FP16"]}])";
    // The values 100 and 0 are the two ends of the accepted range, and "50.0" is a real with an
    // integral value.
    ASSERT_TRUE(Json__UnpackConf(&conf, Conf(engines, "100", "0", "50.0").c_str()));
    ASSERT_EQ(conf.engines.size(), 2u);
    EXPECT_EQ(conf.engines[0].dev_type, RaskDNN_DEV_CPU);
    EXPECT_EQ(conf.engines[1].dev_type, RaskDNN_DEV_NVIDIA_GPU);
    EXPECT_EQ(conf.engines[1].dev_order, 1);
    EXPECT_EQ(conf.engines[1].fp16, RaskDNN_MODE_ON);
    EXPECT_EQ(conf.engines[1].int8, RaskDNN_MODE_DEFAULT);
    EXPECT_DOUBLE_EQ(conf.min_make_conf, 1.0);
    EXPECT_DOUBLE_EQ(conf.min_model_conf, 0.0);
    EXPECT_DOUBLE_EQ(conf.min_class_conf, 0.5) << "a real with an integral value reads as an integer";
}

struct refused_case {
    std::string text;
    const char* function;
    const char* message;
};

TEST(MmrJson, RefusedTextsNameTheMember)
{
    const std::string dev = R"({"dev-type":"cpu","dev-order":0,"caps-count":1,"flags":[]})";
    // Each case pairs a refused text with the function and message logged at level 1. The
    // lowercase "cpu" text appears twice because one refusal produces two lines: _T_unpack_engine
    // names the member dev-type, then Json__UnpackConf names engines. The values 101 and -1 fall
    // outside 0..100, while a string, 50.5 and null are refused as invalid types.
    const refused_case cases[] = {
        {"not json", "Json__UnpackConf", "fail: param <#/> has invalid value"},
        {"[]", "Json__UnpackConf", "fail: param <#/> has invalid value"},
        {R"({"limits":{"min-make-conf":1,"min-model-conf":1,"min-class-conf":1}})", "Json__UnpackConf",
         "fail: param #/engines is absent"},
        {Conf("{}"), "Json__UnpackConf", "fail: param #/engines has invalid type"},
        {Conf("[1]"), "Json__UnpackConf", "fail: param #/engines has invalid type"},
        {Conf("[" + dev + "]"), "_T_unpack_engine", "fail: param #/dev-type has invalid type"},
        {Conf("[" + dev + "]"), "Json__UnpackConf", "fail: param #/engines has invalid type"},
        {std::string(R"({"engines":[)") + kCpu + "]}", "Json__UnpackConf", "fail: param #/limits is absent"},
        {R"({"engines":[],"limits":[]})", "Json__UnpackConf", "fail: param #/limits has invalid type"},
        {R"({"engines":[],"limits":{"min-model-conf":1,"min-class-conf":1}})", "Json__UnpackConf",
         "fail: param #/min-make-conf is absent"},
        {Conf("[]", "101"), "Json__UnpackConf", "fail: param #/min-make-conf has invalid value"},
        {Conf("[]", "-1"), "Json__UnpackConf", "fail: param #/min-make-conf has invalid value"},
        {Conf("[]", "50", "\"50\""), "Json__UnpackConf", "fail: param #/min-model-conf has invalid type"},
        {Conf("[]", "50", "50", "50.5"), "Json__UnpackConf", "fail: param #/min-class-conf has invalid type"},
        {Conf("[]", "50", "50", "null"), "Json__UnpackConf", "fail: param #/min-class-conf has invalid type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        plenar_testing::log_capture log;
        unit_conf conf;
        EXPECT_FALSE(Json__UnpackConf(&conf, c.text.c_str()));
        // The log is captured per case, so the match can only come from this case's unpack.
        EXPECT_TRUE(log.has(1, c.function, c.message)) << log.dump();
    }
}

TEST(MmrJson, ANullTextIsRefused)
{
    plenar_testing::log_capture log;
    unit_conf conf;
    EXPECT_FALSE(Json__UnpackConf(&conf, nullptr));
    // A null text is refused before parsing, with kS_INVALID_PARAMS naming the text.
    EXPECT_TRUE(log.has(1, "Json__UnpackConf", "fail: kS_INVALID_PARAMS (text)")) << log.dump();
}

} // namespace
