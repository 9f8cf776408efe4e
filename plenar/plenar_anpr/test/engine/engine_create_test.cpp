#include "tarvo/support/anpr_unit/engine/engine_create.h"

#include "plenar_testing/log_capture.h"
#include "rask/rask_control.h"
#include "tarvo/support/anpr_unit/engine/engine.h"
#include "tarvo/support/anpr_unit/mask/mask_create.h"
#include "tarvo/support/anpr_unit/track/tracking_callbacks.h"
#include "tarvo/support/fs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace Tracking = Tarvo::Support::AnprUnit::Tracking;
using Tarvo::Support::AnprUnit::engine;
using Tarvo::Support::AnprUnit::Engine__Create;
using Tarvo::Support::AnprUnit::engine_conf;
using Tarvo::Support::AnprUnit::engine_like;
using Tarvo::Support::AnprUnit::Mask__LiveCount;

constexpr const char* kNN_ENV = "TARVO_TARGET_QUENSDK__WITH_NN_PLATE_DETECTOR";

// What the configuration reader gives for a document that sets only the
// required keys, for a 1280 x 720 stream.
engine_conf defaultConf()
{
    engine_conf conf;
    conf.lost_tout = 3000000;
    conf.templates = "ru";
    conf.width_res_w = 1280;
    conf.width_res_h = 720;
    conf.mask.res_w = 1280;
    conf.mask.res_h = 720;
    conf.scene_event = true;
    conf.track_event = true;
    return conf;
}

// Every setting away from its default; meant for a 640 x 360 stream.
engine_conf fullConf()
{
    engine_conf conf;
    conf.lost_tout = 100000;
    conf.mask.include_mask = {{100, 50}, {500, 50}, {500, 300}, {100, 300}};
    conf.mask.exclude_mask = {{{200, 100}, {209, 100}, {209, 109}, {200, 109}}};
    conf.mask.res_w = 640;
    conf.mask.res_h = 360;
    conf.templates = "ru de";
    conf.width_min = 40;
    conf.width_max = 70;
    conf.width_res_w = 1280;
    conf.width_res_h = 720;
    conf.image_scale = 50;
    conf.validity_min = 60;
    conf.star_max = 5;
    conf.log_settings = true;
    conf.extra_ranges_analyse = true;
    conf.extra_angle_analyse = true;
    conf.precise_analyse = true;
    conf.image_tout = 500;
    conf.size_min = 3;
    conf.scene_event = false;
    conf.track_event = true;
    return conf;
}

const std::vector<std::string> kDefaultSequence = {
    "PLATE_STAR_MAX=1",
    "PLATE_IMAGE_SCALE_FACTOR=(1,1)",
    "DYNAMIC_DURATION_WITHOUT_ACCESS=3000000",
    "DYNAMIC_COMPARABLE_TIME_MAX=80",
    "VPLATE_EXTRA_ANGLE_ANALYSE=0",
    "PLATE_PRECISE_ANALYSE=0",
    "RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE=0",
    "DYNAMIC_WITH_DUPLICATE=1",
    "DYNAMIC_OUTPUT_FRAMECOUNT=0",
    "DYNAMIC_OUTPUT_PERIOD=0",
    "DYNAMIC_OUTPUT_TIMEOUT=0",
    "SETKOVI=<ru>",
    "DYNAMIC_RINIT_CALLBACK=<fn>",
    "DYNAMIC_RFINI_CALLBACK=<fn>",
    "DYNAMIC_SUPERPOSITION_CALLBACK=<fn>",
    "DYNAMIC_BESTFRAME_CALLBACK=<fn>",
    "RaskprincApplyparam",
};

const std::vector<std::string> kFullSequence = {
    "PLATE_STAR_MAX=5",
    "PLATE_IMAGE_SCALE_FACTOR=(2,2)",
    "DYNAMIC_DURATION_WITHOUT_ACCESS=100000",
    "DYNAMIC_COMPARABLE_TIME_MAX=80",
    "VPLATE_EXTRA_ANGLE_ANALYSE=1",
    "PLATE_PRECISE_ANALYSE=1",
    "RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE=1",
    "IMAGE_AZONE_MASK=<640x360>",
    "DYNAMIC_WITH_DUPLICATE=1",
    "DYNAMIC_OUTPUT_FRAMECOUNT=0",
    "DYNAMIC_OUTPUT_PERIOD=0",
    "DYNAMIC_OUTPUT_TIMEOUT=0",
    "SETKOVI=<ru de>",
    "DYNAMIC_RINIT_CALLBACK=<fn>",
    "DYNAMIC_RFINI_CALLBACK=<fn>",
    "DYNAMIC_SUPERPOSITION_CALLBACK=<fn>",
    "DYNAMIC_BESTFRAME_CALLBACK=<fn>",
    "RaskprincApplyparam",
};

std::vector<rask_param_call> journal(std::uint64_t serial)
{
    const std::int64_t count = RaskControlPlateParamCalls(serial, nullptr, 0);
    std::vector<rask_param_call> calls(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (!calls.empty())
        RaskControlPlateParamCalls(serial, calls.data(), calls.size());
    return calls;
}

kovprinc_open_params openParams(std::uint64_t serial)
{
    kovprinc_open_params params{};
    EXPECT_EQ(RaskControlPlateOpenParams(serial, &params), 0);
    return params;
}

const engine& asEngine(const std::unique_ptr<engine_like>& adapter)
{
    const auto* e = dynamic_cast<const engine*>(adapter.get());
    EXPECT_NE(e, nullptr);
    return *e;
}

// Every test ends with nothing held: no plate recogniser left open, no
// handle released twice (a stale use), no mask alive.
class EngineCreate : public ::testing::Test {
protected:
    void SetUp() override
    {
        RaskControlClearFaults();
        unsetenv(kNN_ENV);
        mLiveRecognisers = RaskControlLiveObjects("kov");
        mStaleUses = RaskControlStaleObjectUses();
    }

    void TearDown() override
    {
        RaskControlClearFaults();
        unsetenv(kNN_ENV);
        EXPECT_EQ(RaskControlLiveObjects("kov"), mLiveRecognisers);
        EXPECT_EQ(RaskControlStaleObjectUses(), mStaleUses);
        EXPECT_EQ(Mask__LiveCount(), 0u);
    }

    plenar_testing::log_capture log;
    std::int64_t mLiveRecognisers = 0;
    std::uint64_t mStaleUses = 0;
};

TEST_F(EngineCreate, DefaultConfigurationParameterSequence)
{
    const auto adapter = Engine__Create(defaultConf(), 1280, 720);
    ASSERT_NE(adapter, nullptr) << log.dump();
    const std::uint64_t serial = RaskControlPlateOpens();
    EXPECT_EQ(RaskControlPlateParamLines(serial), kDefaultSequence);

    const kovprinc_open_params p = openParams(serial);
    EXPECT_EQ(p.setting_18, 13u);
    EXPECT_EQ(p.setting_1c, 40u);
    EXPECT_EQ(p.roi[0], 0);
    EXPECT_EQ(p.roi[1], 0);
    EXPECT_EQ(p.roi[2], 1279);
    EXPECT_EQ(p.roi[3], 719);
    EXPECT_EQ(p.setting_168, 1u);
    EXPECT_EQ(p.plate_width_max, 70u);
    EXPECT_EQ(p.plate_width_min, 40u);
    EXPECT_EQ(p.validity_min, 45u);
    EXPECT_EQ(p.setting_1a0, 1u);
    EXPECT_EQ(p.log_settings, 0u);

    const engine& e = asEngine(adapter);
    EXPECT_TRUE(e.getScenesOn());
    EXPECT_TRUE(e.getTracksOn());
    EXPECT_EQ(e.getKeepUs(), 250000u);
    EXPECT_EQ(e.getValidityMin(), 45);
    EXPECT_EQ(e.getSizeMin(), 0);
    EXPECT_EQ(RaskControlLiveObjects("kov"), mLiveRecognisers + 1);
}

TEST_F(EngineCreate, FullConfigurationParameterSequence)
{
    const auto adapter = Engine__Create(fullConf(), 640, 360);
    ASSERT_NE(adapter, nullptr) << log.dump();
    const std::uint64_t serial = RaskControlPlateOpens();
    EXPECT_EQ(RaskControlPlateParamLines(serial), kFullSequence);

    // The values behind the pointers, and the callbacks by address.
    const auto calls = journal(serial);
    ASSERT_EQ(calls.size(), kFullSequence.size());
    EXPECT_EQ(calls[1].scale[0], 2.0);
    EXPECT_EQ(calls[1].scale[1], 2.0);
    EXPECT_EQ(calls[7].mask_width, 640u);
    EXPECT_EQ(calls[7].mask_height, 360u);
    EXPECT_EQ(calls[7].mask_searched, 401u * 251u - 10u * 10u);
    EXPECT_EQ(calls[12].value, 1u); // SETKOVI count
    EXPECT_EQ(calls[13].value, reinterpret_cast<std::uintptr_t>(&Tracking::_T_do_dynamic_init));
    EXPECT_EQ(calls[14].value, reinterpret_cast<std::uintptr_t>(&Tracking::_T_do_dynamic_fini));
    EXPECT_EQ(calls[15].value,
              reinterpret_cast<std::uintptr_t>(&Tracking::_T_do_dynamic_superposition));
    EXPECT_EQ(calls[16].value, reinterpret_cast<std::uintptr_t>(&Tracking::_T_do_dynamic_bestframe));

    const kovprinc_open_params p = openParams(serial);
    EXPECT_EQ(p.roi[0], 100);
    EXPECT_EQ(p.roi[1], 50);
    EXPECT_EQ(p.roi[2], 500);
    EXPECT_EQ(p.roi[3], 300);
    EXPECT_EQ(p.plate_width_max, 62u);
    EXPECT_EQ(p.plate_width_min, 20u);
    EXPECT_EQ(p.validity_min, 60u);
    EXPECT_EQ(p.log_settings, 1u);
    EXPECT_TRUE(Tarvo::Support::Fs__TestDirPath("/var/tmp/kov2/debug/"));

    const engine& e = asEngine(adapter);
    EXPECT_FALSE(e.getScenesOn());
    EXPECT_TRUE(e.getTracksOn());
    EXPECT_EQ(e.getKeepUs(), 500000u);
    EXPECT_EQ(e.getValidityMin(), 60);
    EXPECT_EQ(e.getSizeMin(), 3);
    EXPECT_TRUE(RaskControlModuleLoaded("kov"));
    EXPECT_TRUE(RaskControlModuleLoaded("kov-cis"));
    EXPECT_TRUE(RaskControlModuleLoaded("kov-eu"));
}

TEST_F(EngineCreate, SuccessLogsItsSteps)
{
    const auto adapter = Engine__Create(fullConf(), 640, 360);
    ASSERT_NE(adapter, nullptr);
    for (const auto& [level, message] : std::vector<std::pair<int, std::string>>{
             {4, "exec"},
             {4, "exec: _T_load_obel_modules"},
             {4, "rect-mask: [100, 50, 500, 300]"},
             {2, "plate size scaled from [40, 70]  to [20, 62]"},
             {4, "exec: KovprincOpen_v2"},
             {4, "done: KovprincOpen_v2"},
             {4, "exec: SETKOVI"},
             {3, "done: SETKOVI <ru de>"},
             {4, "exec: engine::engine"},
         })
        EXPECT_TRUE(log.has(level, "Engine__Create", message)) << message << "\n" << log.dump();
    EXPECT_EQ(log.countContaining("fail"), 0u) << log.dump();
}

TEST_F(EngineCreate, DestroyingTheAdapterReleasesTheRecogniser)
{
    auto adapter = Engine__Create(defaultConf(), 1280, 720);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(RaskControlLiveObjects("kov"), mLiveRecognisers + 1);
    adapter.reset();
    EXPECT_EQ(RaskControlLiveObjects("kov"), mLiveRecognisers);
}

TEST_F(EngineCreate, ModuleLoadingStopsAtTheFirstRefusedModule)
{
    RaskControlForgetModules();
    RaskControlFail("kov-eu", 0, 1);
    engine_conf conf = defaultConf();
    conf.templates = "ru de us";
    EXPECT_EQ(Engine__Create(conf, 1280, 720), nullptr);
    EXPECT_TRUE(RaskControlModuleLoaded("kov"));
    EXPECT_TRUE(RaskControlModuleLoaded("kov-cis"));
    EXPECT_FALSE(RaskControlModuleLoaded("kov-na"));
    EXPECT_TRUE(log.has(1, "Engine__Create", "fail: _T_load_obel_modules")) << log.dump();
}

TEST_F(EngineCreate, ModuleDirectoryTooLongLoadsNothing)
{
    const char* home = std::getenv("TARVO_DIST_HOME");
    const std::string saved = home != nullptr ? home : "";
    setenv("TARVO_DIST_HOME", std::string(100, 'r').c_str(), 1);
    RaskControlForgetModules();
    const std::uint64_t opens = RaskControlPlateOpens();

    const auto adapter = Engine__Create(defaultConf(), 1280, 720);

    if (home != nullptr)
        setenv("TARVO_DIST_HOME", saved.c_str(), 1);
    else
        unsetenv("TARVO_DIST_HOME");
    EXPECT_EQ(adapter, nullptr);
    EXPECT_TRUE(log.has(1, "_T_load_obel_modules", "fail: snprintf (buffer too small)")) << log.dump();
    EXPECT_TRUE(log.has(1, "Engine__Create", "fail: _T_load_obel_modules")) << log.dump();
    EXPECT_FALSE(RaskControlModuleLoaded("kov"));
    EXPECT_EQ(RaskControlPlateOpens(), opens);
}

// An include polygon wholly right of the frame leaves a one-column
// processing region at the frame's edge, which the recogniser accepts; a
// mask resolution of width 0 leaves the points unscaled.
TEST_F(EngineCreate, DegenerateMasksStillGiveAnAdapter)
{
    engine_conf conf = defaultConf();
    conf.mask.include_mask = {{1400, 100}, {1500, 100}, {1500, 200}};
    auto adapter = Engine__Create(conf, 1280, 720);
    ASSERT_NE(adapter, nullptr) << log.dump();
    kovprinc_open_params p = openParams(RaskControlPlateOpens());
    EXPECT_EQ(p.roi[0], 1279);
    EXPECT_EQ(p.roi[1], 100);
    EXPECT_EQ(p.roi[2], 1279);
    EXPECT_EQ(p.roi[3], 200);
    EXPECT_TRUE(log.has(4, "Engine__Create", "rect-mask: [1279, 100, 1279, 200]")) << log.dump();
    adapter.reset();

    conf.mask.include_mask = {{100, 100}, {300, 100}, {300, 200}};
    conf.mask.res_w = 0;
    conf.mask.res_h = 0;
    adapter = Engine__Create(conf, 1280, 720);
    ASSERT_NE(adapter, nullptr) << log.dump();
    p = openParams(RaskControlPlateOpens());
    EXPECT_EQ(p.roi[0], 100);
    EXPECT_EQ(p.roi[2], 300);
    EXPECT_EQ(p.roi[3], 200);
}

TEST_F(EngineCreate, EmptyTemplatesCreateNothing)
{
    RaskControlForgetModules();
    const std::uint64_t opens = RaskControlPlateOpens();
    engine_conf conf = defaultConf();
    conf.templates.clear();
    EXPECT_EQ(Engine__Create(conf, 1280, 720), nullptr);
    EXPECT_EQ(log.count("warn: no templates"), 1u);
    EXPECT_TRUE(log.has(2, "Engine__Create", "warn: no templates"));
    EXPECT_EQ(log.countContaining("fail"), 0u) << log.dump();
    EXPECT_FALSE(RaskControlModuleLoaded("kov"));
    EXPECT_EQ(RaskControlPlateOpens(), opens);
}

TEST_F(EngineCreate, AdaptersAreNumberedInCreationOrderAndWrap)
{
    auto first = Engine__Create(defaultConf(), 1280, 720);
    ASSERT_NE(first, nullptr);
    const std::uint8_t base = asEngine(first).getRef();
    first.reset();

    // A failed creation takes no number.
    RaskControlFail("KovprincOpen_v2", 0, 1);
    EXPECT_EQ(Engine__Create(defaultConf(), 1280, 720), nullptr);

    for (int i = 1; i <= 256; ++i) {
        const auto adapter = Engine__Create(defaultConf(), 1280, 720);
        ASSERT_NE(adapter, nullptr);
        ASSERT_EQ(asEngine(adapter).getRef(), static_cast<std::uint8_t>(base + i)) << i;
    }
}

TEST_F(EngineCreate, ConcurrentCreationsGetDistinctNumbers)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 16;
    std::vector<std::vector<std::unique_ptr<engine_like>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(Engine__Create(defaultConf(), 1280, 720));
        });
    for (auto& thread : threads)
        thread.join();

    std::set<int> refs;
    for (const auto& adapters : made)
        for (const auto& adapter : adapters) {
            ASSERT_NE(adapter, nullptr);
            refs.insert(asEngine(adapter).getRef());
        }
    EXPECT_EQ(refs.size(), static_cast<std::size_t>(kThreads * kEach));
}

struct width_case {
    const char* name;
    std::uint16_t res_w, res_h, min, max, width, height;
    std::uint32_t expect_min, expect_max;
    const char* line; // expected level 2 line, or null for none
};

void PrintTo(const width_case& c, std::ostream* os)
{
    *os << c.name;
}

class EngineWidths : public EngineCreate, public ::testing::WithParamInterface<width_case> {};

TEST_P(EngineWidths, PlateWidthsReachTheOpenRecord)
{
    const width_case& c = GetParam();
    engine_conf conf = defaultConf();
    conf.width_res_w = c.res_w;
    conf.width_res_h = c.res_h;
    conf.width_min = c.min;
    conf.width_max = c.max;
    conf.mask.res_w = static_cast<short>(c.width);
    conf.mask.res_h = static_cast<short>(c.height);
    const auto adapter = Engine__Create(conf, c.width, c.height);
    ASSERT_NE(adapter, nullptr) << log.dump();
    const kovprinc_open_params p = openParams(RaskControlPlateOpens());
    EXPECT_EQ(p.plate_width_min, c.expect_min);
    EXPECT_EQ(p.plate_width_max, c.expect_max);
    EXPECT_EQ(log.count(2, "Engine__Create", c.line != nullptr ? c.line : ""), c.line != nullptr ? 1u : 0u)
        << log.dump();
    EXPECT_EQ(log.countContaining("plate size"), c.line != nullptr ? 1u : 0u) << log.dump();
}

const width_case kWidthCases[] = {
    {"HalfFrame", 1280, 720, 40, 70, 640, 360, 20, 62, "plate size scaled from [40, 70]  to [20, 62]"},
    {"SameSize", 1280, 720, 40, 70, 1280, 720, 40, 70, nullptr},
    // The largest width follows frame width over resolution height.
    {"FullHdFromHd", 1280, 720, 40, 70, 1920, 1080, 60, 186, "plate size scaled from [40, 70]  to [60, 186]"},
    {"ZeroResolution", 0, 0, 40, 70, 1280, 720, 40, 70,
     "warn: plate size resolution <0, 0> does not scale to frame <1280, 720> (using [40, 70])"},
    {"ZeroResolutionWidth", 0, 720, 40, 70, 1280, 720, 40, 70,
     "warn: plate size resolution <0, 720> does not scale to frame <1280, 720> (using [40, 70])"},
    {"ZeroResolutionHeight", 1280, 0, 40, 70, 1280, 720, 40, 70,
     "warn: plate size resolution <1280, 0> does not scale to frame <1280, 720> (using [40, 70])"},
    // 40000 x 1920 / 720 is beyond 16 bits.
    {"BeyondSixteenBitsSaturates", 1280, 720, 40, 40000, 1920, 1080, 60, 65535,
     "plate size scaled from [40, 40000]  to [60, 65535]"},
};

INSTANTIATE_TEST_SUITE_P(Table, EngineWidths, ::testing::ValuesIn(kWidthCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct scale_case {
    const char* name;
    std::uint8_t image_scale;
    const char* env; // null: unset
    const char* line; // expected scale line, or null when the step is skipped
};

void PrintTo(const scale_case& c, std::ostream* os)
{
    *os << c.name;
}

class EngineScale : public EngineCreate, public ::testing::WithParamInterface<scale_case> {};

TEST_P(EngineScale, ScaleFactorStep)
{
    const scale_case& c = GetParam();
    if (c.env != nullptr)
        setenv(kNN_ENV, c.env, 1);
    engine_conf conf = defaultConf();
    conf.image_scale = c.image_scale;
    const auto adapter = Engine__Create(conf, 1280, 720);
    ASSERT_NE(adapter, nullptr) << log.dump();
    std::vector<std::string> expected = kDefaultSequence;
    if (c.line != nullptr)
        expected[1] = c.line;
    else
        expected.erase(expected.begin() + 1);
    EXPECT_EQ(RaskControlPlateParamLines(RaskControlPlateOpens()), expected);
}

const scale_case kScaleCases[] = {
    {"Unset", 100, nullptr, "PLATE_IMAGE_SCALE_FACTOR=(1,1)"},
    {"HalfScale", 50, nullptr, "PLATE_IMAGE_SCALE_FACTOR=(2,2)"},
    {"NnDetectorSkipsFullScale", 100, "1", nullptr},
    {"NnDetectorKeepsOtherScale", 50, "1", "PLATE_IMAGE_SCALE_FACTOR=(2,2)"},
    {"NnDetectorZero", 100, "0", "PLATE_IMAGE_SCALE_FACTOR=(1,1)"},
    {"NnDetectorNotANumber", 100, "yes", "PLATE_IMAGE_SCALE_FACTOR=(1,1)"},
    {"NnDetectorLeadingDigits", 100, "7x", nullptr},
    // Only the low 32 bits of the number count.
    {"NnDetectorLow32BitsZero", 100, "4294967296", "PLATE_IMAGE_SCALE_FACTOR=(1,1)"},
};

INSTANTIATE_TEST_SUITE_P(Table, EngineScale, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused step: the adapter is not made, the failure lines name the step
// and the library's text, the recogniser (when one was opened) received
// nothing after the refused call and was released exactly once (fixture),
// and the mask is gone (fixture).
struct failure_case {
    const char* name;
    const char* point;
    std::int32_t skip;
    std::vector<std::pair<std::string, std::string>> lines; // function, level 1 message
    std::size_t journal;                                    // entries received; 0: never opened
};

void PrintTo(const failure_case& c, std::ostream* os)
{
    *os << c.name;
}

class EngineFailure : public EngineCreate, public ::testing::WithParamInterface<failure_case> {};

TEST_P(EngineFailure, GivesUpAndReleasesEverything)
{
    const failure_case& c = GetParam();
    const std::uint64_t opens = RaskControlPlateOpens();
    RaskControlFail(c.point, c.skip, 1);

    EXPECT_EQ(Engine__Create(fullConf(), 640, 360), nullptr);

    std::size_t errors = 0;
    for (const auto& line : log.lines())
        errors += line.level == 1 ? 1 : 0;
    EXPECT_EQ(errors, c.lines.size()) << log.dump();
    for (const auto& [function, message] : c.lines)
        EXPECT_TRUE(log.has(1, function, message)) << message << "\n" << log.dump();
    EXPECT_EQ(log.countContaining("exec: engine::engine"), 0u);

    if (c.journal == 0) {
        EXPECT_EQ(RaskControlPlateOpens(), opens);
        return;
    }
    ASSERT_EQ(RaskControlPlateOpens(), opens + 1);
    std::vector<std::string> expected(kFullSequence.begin(), kFullSequence.begin() + c.journal);
    const std::string refused = c.point == std::string("ObelLookupoporstub") ? "" : " -> fail";
    if (!refused.empty())
        expected.back() += refused;
    else
        expected.pop_back(); // a step whose lookup failed never reached the recogniser
    EXPECT_EQ(RaskControlPlateParamLines(opens + 1), expected);
}

std::pair<std::string, std::string> fromCreate(const std::string& message)
{
    return {"Engine__Create", message};
}

std::pair<std::string, std::string> setFailure(const std::string& name)
{
    return fromCreate("fail: set " + name + " (" + name + ": refused (injected fault))");
}

// The twelve set-parameter steps before the templates, by their place.
std::vector<failure_case> failureCases()
{
    std::vector<failure_case> cases = {
        {"PlateModule", "kov", 0,
         {{"_T_load_obel_modules", "fail: ObelMldLoad <kov> (module <kov>: load refused (injected fault))"},
          fromCreate("fail: _T_load_obel_modules")},
         0},
        {"SecondTemplateModule", "kov-eu", 0,
         {{"_T_load_obel_modules", "fail: ObelMldLoad <kov-eu> (module <kov-eu>: load refused (injected fault))"},
          fromCreate("fail: _T_load_obel_modules")},
         0},
        {"AnyModule", "ObelMldLoad", 0,
         {{"_T_load_obel_modules", "fail: ObelMldLoad <kov> (module <kov>: load refused (injected fault))"},
          fromCreate("fail: _T_load_obel_modules")},
         0},
        {"Open", "KovprincOpen_v2", 0, {fromCreate("fail: KovprincOpen_v2 (KovprincOpen_v2: refused (injected fault))")},
         0},
        {"Templates", "SETKOVI", 0, {fromCreate("fail: set SETKOVI <ru de> (SETKOVI: refused (injected fault))")}, 13},
        {"Apply", "RaskprincApplyparam", 0,
         {fromCreate("fail: RaskprincApplyparam <RaskprincApplyparam: refused (injected fault)>")}, 18},
        {"LookupOfFirstStep", "ObelLookupoporstub", 0,
         {fromCreate("fail: set PLATE_STAR_MAX (no operation 5 of interface 0x5DD)")}, 1},
        {"LookupOfTemplates", "ObelLookupoporstub", 12,
         {fromCreate("fail: set SETKOVI <ru de> (no operation 13 of interface 0x5DD)")}, 13},
        {"LookupOfApply", "ObelLookupoporstub", 17,
         {fromCreate("fail: RaskprincApplyparam <no operation 6 of interface 0x5DD>")}, 18},
    };
    const char* const names[] = {"PLATE_STAR_MAX",
                                 "PLATE_IMAGE_SCALE_FACTOR",
                                 "DYNAMIC_DURATION_WITHOUT_ACCESS",
                                 "DYNAMIC_COMPARABLE_TIME_MAX",
                                 "VPLATE_EXTRA_ANGLE_ANALYSE",
                                 "PLATE_PRECISE_ANALYSE",
                                 "RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE",
                                 "IMAGE_AZONE_MASK",
                                 "DYNAMIC_WITH_DUPLICATE",
                                 "DYNAMIC_OUTPUT_FRAMECOUNT",
                                 "DYNAMIC_OUTPUT_PERIOD",
                                 "DYNAMIC_OUTPUT_TIMEOUT"};
    std::size_t place = 1;
    for (const char* name : names)
        cases.push_back({name, name, 0, {setFailure(name)}, place++});
    const char* const callbacks[] = {"DYNAMIC_RINIT_CALLBACK", "DYNAMIC_RFINI_CALLBACK",
                                     "DYNAMIC_SUPERPOSITION_CALLBACK", "DYNAMIC_BESTFRAME_CALLBACK"};
    place = 14;
    for (const char* name : callbacks)
        cases.push_back({name, name, 0, {setFailure(name)}, place++});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, EngineFailure, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
