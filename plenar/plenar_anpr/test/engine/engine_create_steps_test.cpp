// Making a plate engine adapter, case tables: plate widths, the scale step
// and every refused step of the set-up.
#include "engine_create_kit.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Plate-width case. res_w and res_h are the resolution the widths were given for, min and max are
// those widths, and width and height are the frame passed to Engine__Create. expect_min and
// expect_max are what the open record must hold.
struct width_case {
    const char* name;
    std::uint16_t res_w, res_h, min, max, width, height;
    std::uint32_t expect_min, expect_max;
    const char* line; // expected level 2 line, or null for none
};

// Lets the test framework print a case by its name.
void PrintTo(const width_case& c, std::ostream* os)
{
    *os << c.name;
}

class EngineWidths : public EngineCreate, public ::testing::WithParamInterface<width_case> {};

// The widths and their resolution come from the case. The mask resolution is set to the frame
// size.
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
    // The count of opens so far serves as the serial of the latest open, whose record openParams
    // fetches.
    const kovprinc_open_params p = openParams(RaskControlPlateOpens());
    EXPECT_EQ(p.plate_width_min, c.expect_min);
    EXPECT_EQ(p.plate_width_max, c.expect_max);
    // With no expected line, the count for an empty text must be 0. Otherwise exactly one level-2
    // line must match.
    EXPECT_EQ(log.count(2, "Engine__Create", c.line != nullptr ? c.line : ""), c.line != nullptr ? 1u : 0u)
        << log.dump();
    // The warning lines also contain "plate size", so this counts the scaled and the unscaled
    // message alike.
    EXPECT_EQ(log.countContaining("plate size"), c.line != nullptr ? 1u : 0u) << log.dump();
}

// HalfFrame: the minimum is 40 x 640 / 1280 = 20, and the maximum is 70 x 640 / 720 = 62.2, cut to
// 62. FullHdFromHd: 40 x 1920 / 1280 = 60 and 70 x 1920 / 720 = 186.7, cut to 186. A zero in
// either resolution part keeps [40, 70] and logs a warning instead.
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

// The fixture unsets the variable before and after each test, so only the cases that set it see
// it.
TEST_P(EngineScale, ScaleFactorStep)
{
    const scale_case& c = GetParam();
    if (c.env != nullptr)
        setenv(kNN_ENV, c.env, 1);
    engine_conf conf = defaultConf();
    conf.image_scale = c.image_scale;
    const auto adapter = Engine__Create(conf, 1280, 720);
    ASSERT_NE(adapter, nullptr) << log.dump();
    // Only the second entry of the default sequence, the scale step, differs between cases. It is
    // replaced, or erased when the step is skipped.
    std::vector<std::string> expected = kDefaultSequence;
    if (c.line != nullptr)
        expected[1] = c.line;
    else
        expected.erase(expected.begin() + 1);
    EXPECT_EQ(RaskControlPlateParamLines(RaskControlPlateOpens()), expected);
}

// The factor is 100 divided by image_scale, so 50 gives (2,2). With the variable set, leading
// digits count: "7x" acts as 7 and "yes" as 0. Only a nonzero value skips the step, and only when
// the scale is 100.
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
    // Injection point passed to RaskControlFail. It is a module name, an operation name or the
    // lookup stub.
    const char* name;
    const char* point;
    // Calls at the point let through before the fault. For example, 12 lets twelve lookups succeed
    // and refuses the thirteenth.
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
    // Set before Engine__Create so that the refusal happens inside it.
    RaskControlFail(c.point, c.skip, 1);

    // fullConf is used with a frame equal to its mask resolution, so the mask step is part of the
    // sequence.
    EXPECT_EQ(Engine__Create(fullConf(), 640, 360), nullptr);

    std::size_t errors = 0;
    for (const auto& line : log.lines())
        errors += line.level == 1 ? 1 : 0;
    // The count of level-1 lines must equal the case's list, so no extra failure line may appear.
    EXPECT_EQ(errors, c.lines.size()) << log.dump();
    for (const auto& [function, message] : c.lines)
        EXPECT_TRUE(log.has(1, function, message)) << message << "\n" << log.dump();
    // The adapter's constructor must never have run.
    EXPECT_EQ(log.countContaining("exec: engine::engine"), 0u);

    // Module-load and open faults stop before any recogniser is opened.
    if (c.journal == 0) {
        EXPECT_EQ(RaskControlPlateOpens(), opens);
        return;
    }
    ASSERT_EQ(RaskControlPlateOpens(), opens + 1);
    std::vector<std::string> expected(kFullSequence.begin(), kFullSequence.begin() + c.journal);
    // A refused set-call is journalled with " -> fail". A failed lookup never reaches the
    // recogniser, so the expected list loses its last entry. LookupOfFirstStep therefore expects
    // an empty journal.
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
    // For example, setFailure("PLATE_STAR_MAX") gives "fail: set PLATE_STAR_MAX (PLATE_STAR_MAX:
    // refused (injected fault))".
    return fromCreate("fail: set " + name + " (" + name + ": refused (injected fault))");
}

// The twelve set-parameter steps before the templates, by their place.
std::vector<failure_case> failureCases()
{
    // Templates are the 13th journal entry and the apply step the 18th. Lookup cases reach them
    // with skip 12 and 17.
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
    // Listed in kFullSequence order, so each name's place is its journal length when it is
    // refused. IMAGE_AZONE_MASK is eighth because fullConf has masks.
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
    // Place 13 belongs to the templates step, so the four callbacks take places 14 to 17.
    place = 14;
    for (const char* name : callbacks)
        cases.push_back({name, name, 0, {setFailure(name)}, place++});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, EngineFailure, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
