// Parameters of the principal plate recogniser: the plate engine's sequence
// is accepted, journaled call by call and kept; values outside what the
// recogniser accepts are refused with a text naming parameter and value and
// leave the kept value alone; apply checks that the settings fit together;
// and every call can be made to fail by call name or parameter name.
#include "obel_test_support.h"

#include "rask/kov.h"
#include "rask/rask_control.h"
#include "rask/rask_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace obel_testing;

// Drives the set, set-text and apply calls of one open recogniser and reads back what the control
// layer keeps. It keeps two records: the journal of calls for each open, as text lines and
// rask_param_call entries indexed by open serial, and the values in force after the last
// successful apply. SetUp loads kov with kov-eu and kov-cis but not kov-na, opens one recogniser
// and stores its serial. The set, setText and apply helpers reset the shared error record before
// each call, so its text describes that call only. TearDown clears faults, releases the handle
// unless a test already did and nulled it, and compares the live and stale counters with their
// baselines. The four empty callbacks exist only to supply distinct addresses to set and read
// back.
int64_t OnInit(rask_result_info*, void*, obel_error*) { return 0; }
int64_t OnFini(rask_result_info*, void*, obel_error*) { return 0; }
int64_t OnSuperposition(rask_result_info*, rask_result_info*, void*, obel_error*) { return 0; }
int64_t OnBestframe(rask_result_info*, rask_result_info*, void*, obel_error*) { return 0; }

// An 8-bit raster in a caller's record (rows without gaps).
struct caller_mask {
    // Builds a w x h mask with rows packed back to back in pixels and image pointing into that
    // storage; a copy of the struct would keep image.data pointing at the source's pixels.
    caller_mask(uint64_t w, uint64_t h, uint8_t fill)
        : pixels(w * h, fill)
    {
        image.flags = 0;
        image.width = w;
        image.height = h;
        image.depth = 8;
        image.data = pixels.data();
    }
    std::vector<uint8_t> pixels;
    // Value-initialised, so every field the constructor does not assign is zero.
    rask_image image{};
};

class KovParametersTest : public ::testing::Test {
public:
    void SetUp() override
    {
        RaskControlForgetModules();
        LoadModules({"kov", "kov-eu", "kov-cis"});
        mLive = RaskControlLiveObjects("kov");
        mStale = RaskControlStaleObjectUses();
        // Opened after the baselines, so TearDown's checks also cover this handle's release.
        handle = Open(ValidOpenParams(), &error.record);
        ASSERT_NE(handle, nullptr) << error.str();
        // The latest open serial is this recogniser's journal key, used by lastLine and the
        // journal queries.
        serial = RaskControlPlateOpens();
    }
    void TearDown() override
    {
        RaskControlClearFaults();
        // FaultPointsFailChosenCalls releases the handle itself and nulls it, so it is not
        // released twice.
        if (handle != nullptr) {
            EXPECT_EQ(Release(handle), 0);
        }
        RaskControlForgetModules();
        EXPECT_EQ(RaskControlLiveObjects("kov"), mLive);
        EXPECT_EQ(RaskControlStaleObjectUses(), mStale);
    }

    // Resets the error record first, so error.str() afterwards describes only this call; returns
    // the library's result, negative on refusal.
    int64_t set(uint32_t id, uint64_t value)
    {
        error.reset();
        return SetParam(handle, id, value, &error.record);
    }
    int64_t setText(uint32_t id, const char* text, uint32_t count = 1)
    {
        error.reset();
        return SetStrParam(handle, id, text, count, &error.record);
    }
    int64_t apply()
    {
        error.reset();
        return Apply(handle, &error.record);
    }
    // Value in force after the last successful apply; the lookup itself must succeed, so asking
    // before any apply fails the expectation and yields 0.
    uint64_t applied(uint32_t id)
    {
        uint64_t value = 0;
        EXPECT_EQ(RaskControlPlateApplied(handle, id, &value), 0) << id;
        return value;
    }
    // The last journal line of this recogniser, or an empty string when nothing was journaled;
    // refused calls end in " -> fail".
    std::string lastLine() const
    {
        const std::vector<std::string> lines = RaskControlPlateParamLines(serial);
        return lines.empty() ? std::string() : lines.back();
    }

    obel_object_s* handle = nullptr;
    uint64_t serial = 0;
    error_record error;
    int64_t mLive = 0;
    uint64_t mStale = 0;
};

TEST_F(KovParametersTest, EngineSequenceIsJournaledAndKept)
{
    const double scale[2] = {2.0, 2.0};
    caller_mask mask(1280, 720, 0);
    // Only row 100 is 255, so exactly 1280 pixels are searched, the count the mask entry reports
    // below.
    std::memset(mask.pixels.data() + 100 * 1280, 255, 1280); // one searched row
    uint64_t notApplied = 0;
    // Before any apply nothing is in force, so the lookup is refused with -1.
    EXPECT_EQ(RaskControlPlateApplied(handle, PLATE_STAR_MAX, &notApplied), -1);

    EXPECT_EQ(set(PLATE_STAR_MAX, 1), 0) << error.str();
    // Pointer parameters pass the address in the 64-bit value; the journal prints the pointed-to
    // pair as (2,2).
    EXPECT_EQ(set(PLATE_IMAGE_SCALE_FACTOR, reinterpret_cast<uint64_t>(scale)), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_DURATION_WITHOUT_ACCESS, 3000000), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_COMPARABLE_TIME_MAX, 80), 0) << error.str();
    EXPECT_EQ(set(VPLATE_EXTRA_ANGLE_ANALYSE, 0), 0) << error.str();
    EXPECT_EQ(set(PLATE_PRECISE_ANALYSE, 1), 0) << error.str();
    EXPECT_EQ(set(RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE, 0), 0) << error.str();
    EXPECT_EQ(set(IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(&mask.image)), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_WITH_DUPLICATE, 1), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_OUTPUT_FRAMECOUNT, 0), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_OUTPUT_PERIOD, 0), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_OUTPUT_TIMEOUT, 0), 0) << error.str();
    // The template list goes through the text call and is journaled as <de ru>.
    EXPECT_EQ(setText(SETKOVI, "de ru"), 0) << error.str();
    // Callbacks are journaled as <fn> but kept by address, as the applied checks below show.
    EXPECT_EQ(set(DYNAMIC_RINIT_CALLBACK, Address(&OnInit)), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_RFINI_CALLBACK, Address(&OnFini)), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_SUPERPOSITION_CALLBACK, Address(&OnSuperposition)), 0) << error.str();
    EXPECT_EQ(set(DYNAMIC_BESTFRAME_CALLBACK, Address(&OnBestframe)), 0) << error.str();
    EXPECT_EQ(apply(), 0) << error.str();

    // Eighteen entries: one line per call in call order, ending with the apply.
    EXPECT_EQ(RaskControlPlateParamLines(serial),
              (std::vector<std::string>{
                  "PLATE_STAR_MAX=1", "PLATE_IMAGE_SCALE_FACTOR=(2,2)", "DYNAMIC_DURATION_WITHOUT_ACCESS=3000000",
                  "DYNAMIC_COMPARABLE_TIME_MAX=80", "VPLATE_EXTRA_ANGLE_ANALYSE=0", "PLATE_PRECISE_ANALYSE=1",
                  "RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE=0", "IMAGE_AZONE_MASK=<1280x720>",
                  "DYNAMIC_WITH_DUPLICATE=1", "DYNAMIC_OUTPUT_FRAMECOUNT=0", "DYNAMIC_OUTPUT_PERIOD=0",
                  "DYNAMIC_OUTPUT_TIMEOUT=0", "SETKOVI=<de ru>", "DYNAMIC_RINIT_CALLBACK=<fn>",
                  "DYNAMIC_RFINI_CALLBACK=<fn>", "DYNAMIC_SUPERPOSITION_CALLBACK=<fn>",
                  "DYNAMIC_BESTFRAME_CALLBACK=<fn>", "RaskprincApplyparam"}));
    // Serial 0 reads the latest open's journal, which is this recogniser's.
    EXPECT_EQ(RaskControlPlateParamLines(0), RaskControlPlateParamLines(serial));

    // Room for exactly the 18 journaled calls; the return value is the number of entries.
    std::vector<rask_param_call> calls(18);
    ASSERT_EQ(RaskControlPlateParamCalls(serial, calls.data(), calls.size()), 18);
    EXPECT_EQ(calls[0].kind, RASK_PARAM_CALL_SET);
    EXPECT_EQ(calls[0].id, static_cast<uint32_t>(PLATE_STAR_MAX));
    EXPECT_STREQ(calls[0].name, "PLATE_STAR_MAX");
    // The entry holds the scale values themselves, not only the pointer.
    EXPECT_EQ(calls[1].scale[0], 2.0);
    EXPECT_EQ(calls[1].scale[1], 2.0);
    // The eighth call is the mask: its size and the 1280 searched pixels of row 100.
    EXPECT_EQ(calls[7].mask_width, 1280u);
    EXPECT_EQ(calls[7].mask_height, 720u);
    EXPECT_EQ(calls[7].mask_searched, 1280u);
    // The text call's entry carries the count, 1, in value and the text itself.
    EXPECT_EQ(calls[12].kind, RASK_PARAM_CALL_SETSTR);
    EXPECT_EQ(calls[12].value, 1u);
    EXPECT_STREQ(calls[12].text, "de ru");
    // Entries 13 to 16 hold the callbacks as raw addresses.
    EXPECT_EQ(calls[13].value, Address(&OnInit));
    EXPECT_EQ(calls[17].kind, RASK_PARAM_CALL_APPLY);
    // Every accepted call and the apply journal a zero result; the line labels any that does not.
    for (const rask_param_call& c : calls)
        EXPECT_EQ(c.result, 0) << c.line;

    EXPECT_EQ(applied(PLATE_STAR_MAX), 1u);
    EXPECT_EQ(applied(PLATE_PRECISE_ANALYSE), 1u);
    EXPECT_EQ(applied(DYNAMIC_DURATION_WITHOUT_ACCESS), 3000000u);
    EXPECT_EQ(applied(DYNAMIC_COMPARABLE_TIME_MAX), 80u);
    EXPECT_EQ(applied(DYNAMIC_WITH_DUPLICATE), 1u);
    EXPECT_EQ(applied(DYNAMIC_RINIT_CALLBACK), Address(&OnInit));
    EXPECT_EQ(applied(DYNAMIC_RFINI_CALLBACK), Address(&OnFini));
    EXPECT_EQ(applied(DYNAMIC_SUPERPOSITION_CALLBACK), Address(&OnSuperposition));
    EXPECT_EQ(applied(DYNAMIC_BESTFRAME_CALLBACK), Address(&OnBestframe));

    // Values take effect with the next apply, not before.
    EXPECT_EQ(set(PLATE_STAR_MAX, 3), 0);
    // Still 1: the set changed only the pending value.
    EXPECT_EQ(applied(PLATE_STAR_MAX), 1u);
    EXPECT_EQ(apply(), 0) << error.str();
    EXPECT_EQ(applied(PLATE_STAR_MAX), 3u);
}

TEST_F(KovParametersTest, CountedMaskIsReadRowByRow)
{
    // A 3-pixel-wide counted image has 4-byte rows; the padding byte is not
    // part of the mask.
    rask_image* image = RaskImageCreate(3, 2, 8, 0);
    ASSERT_NE(image, nullptr);
    image->depth = 8;
    // Row stride for width 3, which the comment above gives as 4 bytes.
    const uint64_t stride = RASK_IMAGE_ROW_STRIDE(3);
    std::memset(image->data, 255, stride * 2);
    // Only the first pixel is unsearched: 2 pixels of row 0 plus 3 of row 1 give the 5 expected
    // below.
    image->data[0] = 0;
    EXPECT_EQ(set(IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(image)), 0) << error.str();
    // The journal is read after the image is freed, so the entry must hold its own line and
    // counts.
    RaskImageRelease(image, 0, 0);
    rask_param_call call{};
    // A fresh recogniser's first journal entry is this mask set.
    ASSERT_EQ(RaskControlPlateParamCalls(serial, &call, 1), 1);
    EXPECT_STREQ(call.line, "IMAGE_AZONE_MASK=<3x2>");
    EXPECT_EQ(call.mask_searched, 5u);
}

// One refused set: parameter id, value, the exact error text and the journal line the refusal must
// leave.
struct set_refusal {
    uint32_t id;
    uint64_t value;
    const char* text;
    const char* line;
};

TEST_F(KovParametersTest, RefusedValuesNameParameterAndValueAndKeepTheOldValue)
{
    const double belowOne[2] = {0.5, 2.0};
    // A NaN component must be refused like an out-of-range one, and it prints as nan.
    const double notANumber[2] = {std::numeric_limits<double>::quiet_NaN(), 1.0};
    // Each mask is malformed in one way: 24-bit depth, no pixel pointer, zero width, or width one
    // past 65535.
    caller_mask deep(4, 4, 255);
    deep.image.depth = 24;
    caller_mask noPixels(4, 4, 255);
    noPixels.image.data = nullptr;
    caller_mask empty(0, 4, 255);
    caller_mask huge(65536, 1, 255);

    // Unknown ids are journaled as #id; each range case sits one step past an end, e.g. 999 and
    // 3600000001 around 1000..3600000000.
    const set_refusal cases[] = {
        {333, 5, "unknown parameter 333", "#333=5 -> fail"},
        {0, 0, "unknown parameter 0", "#0=0 -> fail"},
        {PLATE_STAR_MAX, 19, "PLATE_STAR_MAX: value 19 outside 0..18", "PLATE_STAR_MAX=19 -> fail"},
        {VPLATE_EXTRA_ANGLE_ANALYSE, 2, "VPLATE_EXTRA_ANGLE_ANALYSE: value 2 outside 0..1",
         "VPLATE_EXTRA_ANGLE_ANALYSE=2 -> fail"},
        {PLATE_PRECISE_ANALYSE, UINT64_MAX, "PLATE_PRECISE_ANALYSE: value 18446744073709551615 outside 0..1",
         "PLATE_PRECISE_ANALYSE=18446744073709551615 -> fail"},
        {DYNAMIC_WITH_DUPLICATE, 7, "DYNAMIC_WITH_DUPLICATE: value 7 outside 0..1", "DYNAMIC_WITH_DUPLICATE=7 -> fail"},
        {DYNAMIC_DURATION_WITHOUT_ACCESS, 999, "DYNAMIC_DURATION_WITHOUT_ACCESS: value 999 outside 1000..3600000000",
         "DYNAMIC_DURATION_WITHOUT_ACCESS=999 -> fail"},
        {DYNAMIC_DURATION_WITHOUT_ACCESS, 3600000001,
         "DYNAMIC_DURATION_WITHOUT_ACCESS: value 3600000001 outside 1000..3600000000",
         "DYNAMIC_DURATION_WITHOUT_ACCESS=3600000001 -> fail"},
        {DYNAMIC_COMPARABLE_TIME_MAX, 0, "DYNAMIC_COMPARABLE_TIME_MAX: value 0 outside 1..10000",
         "DYNAMIC_COMPARABLE_TIME_MAX=0 -> fail"},
        {DYNAMIC_OUTPUT_FRAMECOUNT, 10001, "DYNAMIC_OUTPUT_FRAMECOUNT: value 10001 outside 0..10000",
         "DYNAMIC_OUTPUT_FRAMECOUNT=10001 -> fail"},
        {DYNAMIC_RINIT_CALLBACK, 0, "DYNAMIC_RINIT_CALLBACK: null callback", "DYNAMIC_RINIT_CALLBACK=null -> fail"},
        {DYNAMIC_BESTFRAME_CALLBACK, 0, "DYNAMIC_BESTFRAME_CALLBACK: null callback",
         "DYNAMIC_BESTFRAME_CALLBACK=null -> fail"},
        {PLATE_IMAGE_SCALE_FACTOR, 0, "PLATE_IMAGE_SCALE_FACTOR: null pointer", "PLATE_IMAGE_SCALE_FACTOR=null -> fail"},
        {PLATE_IMAGE_SCALE_FACTOR, reinterpret_cast<uint64_t>(belowOne), "PLATE_IMAGE_SCALE_FACTOR: (0.5, 2) outside 1..100",
         "PLATE_IMAGE_SCALE_FACTOR=(0.5,2) -> fail"},
        {PLATE_IMAGE_SCALE_FACTOR, reinterpret_cast<uint64_t>(notANumber),
         "PLATE_IMAGE_SCALE_FACTOR: (nan, 1) outside 1..100", "PLATE_IMAGE_SCALE_FACTOR=(nan,1) -> fail"},
        {IMAGE_AZONE_MASK, 0, "IMAGE_AZONE_MASK: null image", "IMAGE_AZONE_MASK=null -> fail"},
        {IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(&deep.image), "IMAGE_AZONE_MASK: 24-bit image, expected 8-bit",
         "IMAGE_AZONE_MASK=<4x4> -> fail"},
        {IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(&noPixels.image), "IMAGE_AZONE_MASK: image without pixels",
         "IMAGE_AZONE_MASK=<4x4> -> fail"},
        {IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(&empty.image), "IMAGE_AZONE_MASK: size 0x4 outside 1..65535",
         "IMAGE_AZONE_MASK=<0x4> -> fail"},
        {IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(&huge.image), "IMAGE_AZONE_MASK: size 65536x1 outside 1..65535",
         "IMAGE_AZONE_MASK=<65536x1> -> fail"},
    };

    // Known-good values are set first; after all the refusals, apply must put exactly these in
    // force.
    const uint32_t kept[] = {PLATE_STAR_MAX, VPLATE_EXTRA_ANGLE_ANALYSE, PLATE_PRECISE_ANALYSE,
                             DYNAMIC_WITH_DUPLICATE, DYNAMIC_DURATION_WITHOUT_ACCESS, DYNAMIC_COMPARABLE_TIME_MAX,
                             DYNAMIC_OUTPUT_FRAMECOUNT, DYNAMIC_RINIT_CALLBACK, DYNAMIC_BESTFRAME_CALLBACK};
    // Same order as kept, e.g. DYNAMIC_DURATION_WITHOUT_ACCESS must keep 250000 through both of
    // its refused values.
    const uint64_t keptValues[] = {4, 1, 1, 1, 250000, 50, 3, Address(&OnInit), Address(&OnBestframe)};
    for (size_t i = 0; i < std::size(kept); ++i)
        ASSERT_EQ(set(kept[i], keptValues[i]), 0) << error.str();
    // A template is set so the final apply is not refused for lacking one.
    ASSERT_EQ(setText(SETKOVI, "ru"), 0) << error.str();

    for (const set_refusal& c : cases) {
        SCOPED_TRACE(c.line);
        // Only the sign of a refusal is fixed; the text and the journal's last line identify the
        // cause.
        EXPECT_LT(set(c.id, c.value), 0);
        EXPECT_EQ(error.str(), c.text);
        EXPECT_EQ(lastLine(), c.line);
    }
    ASSERT_EQ(apply(), 0) << error.str();
    for (size_t i = 0; i < std::size(kept); ++i)
        EXPECT_EQ(applied(kept[i]), keptValues[i]) << kept[i];
}

TEST_F(KovParametersTest, TextParameterTakesKnownLoadedTemplates)
{
    struct text_case {
        uint32_t id;
        const char* text;
        uint32_t count;
        const char* error;
        const char* line;
    };
    // The count must be 1, names are matched case-sensitively, and text holding only spaces or
    // tabs names no template.
    const text_case refusals[] = {
        {6, "de", 1, "unknown text parameter 6", "#6=<de> -> fail"},
        {SETKOVI, nullptr, 1, "SETKOVI: null text", "SETKOVI=null -> fail"},
        {SETKOVI, "de", 2, "SETKOVI: takes one text (count 2)", "SETKOVI=<de> (count:2) -> fail"},
        {SETKOVI, "de xx ru", 1, "SETKOVI: unknown plate template <xx>", "SETKOVI=<de xx ru> -> fail"},
        {SETKOVI, "DE", 1, "SETKOVI: unknown plate template <DE>", "SETKOVI=<DE> -> fail"},
        {SETKOVI, "de us", 1, "SETKOVI: template <us> needs module <kov-na>, which is not loaded",
         "SETKOVI=<de us> -> fail"},
        {SETKOVI, " \t ", 1, "SETKOVI: no template named in the text", "SETKOVI=< \t > -> fail"},
        {SETKOVI, "", 1, "SETKOVI: no template named in the text", "SETKOVI=<> -> fail"},
    };
    for (const text_case& c : refusals) {
        SCOPED_TRACE(c.line);
        EXPECT_LT(setText(c.id, c.text, c.count), 0);
        EXPECT_EQ(error.str(), c.error);
        EXPECT_EQ(lastLine(), c.line);
    }
    // None of them set a template.
    EXPECT_LT(apply(), 0);
    // The refused calls left no partial template, e.g. the valid de from <de xx ru>, in place.
    EXPECT_EQ(error.str(), "RaskprincApplyparam: no plate template set (SETKOVI)");

    // A repeated name is accepted.
    EXPECT_EQ(setText(SETKOVI, "de ru de"), 0) << error.str();
    EXPECT_EQ(apply(), 0) << error.str();
    // A successful apply is journaled as the bare name, without the fail suffix.
    EXPECT_EQ(lastLine(), "RaskprincApplyparam");
}

TEST_F(KovParametersTest, ApplyRefusesAMaskThatDoesNotCoverTheRegion)
{
    // The open record's region is 1280 x 720; a 640 x 360 mask cannot cover it.
    caller_mask small(640, 360, 255);
    ASSERT_EQ(setText(SETKOVI, "de"), 0) << error.str();
    // The set-time size check only covers 1..65535, so the mismatch with the region surfaces at
    // apply.
    ASSERT_EQ(set(IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(&small.image)), 0) << error.str();
    EXPECT_LT(apply(), 0);
    EXPECT_EQ(error.str(),
              "RaskprincApplyparam: processing region [0, 0, 1279, 719] reaches outside the area mask (640x360)");
    EXPECT_EQ(lastLine(), "RaskprincApplyparam -> fail");
    uint64_t value = 0;
    EXPECT_EQ(RaskControlPlateApplied(handle, PLATE_STAR_MAX, &value), -1); // never applied

    caller_mask full(1280, 720, 255);
    // A mask the full size of the region lets the same apply succeed.
    ASSERT_EQ(set(IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(&full.image)), 0) << error.str();
    EXPECT_EQ(apply(), 0) << error.str();
}

TEST_F(KovParametersTest, FaultPointsFailChosenCalls)
{
    ASSERT_EQ(setText(SETKOVI, "de"), 0) << error.str();
    // Point name, the call to make against it and the expected text; points are named after
    // parameters or after calls.
    struct fault_case {
        const char* point;
        int64_t (*call)(KovParametersTest&);
        const char* text;
    };
    const fault_case cases[] = {
        {"PLATE_STAR_MAX", [](KovParametersTest& t) { return t.set(PLATE_STAR_MAX, 2); },
         "PLATE_STAR_MAX: refused (injected fault)"},
        {"DYNAMIC_OUTPUT_PERIOD", [](KovParametersTest& t) { return t.set(DYNAMIC_OUTPUT_PERIOD, 0); },
         "DYNAMIC_OUTPUT_PERIOD: refused (injected fault)"},
        {"RaskprincSetparam", [](KovParametersTest& t) { return t.set(DYNAMIC_WITH_DUPLICATE, 1); },
         "RaskprincSetparam: refused (injected fault)"},
        {"SETKOVI", [](KovParametersTest& t) { return t.setText(SETKOVI, "ru"); }, "SETKOVI: refused (injected fault)"},
        {"RaskprincSetstrparam", [](KovParametersTest& t) { return t.setText(SETKOVI, "ru"); },
         "RaskprincSetstrparam: refused (injected fault)"},
        {"RaskprincApplyparam", [](KovParametersTest& t) { return t.apply(); },
         "RaskprincApplyparam: refused (injected fault)"},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.point);
        // Arguments (0, 1) fail the next matching call once.
        RaskControlFail(c.point, 0, 1);
        EXPECT_LT(c.call(*this), 0);
        EXPECT_EQ(error.str(), c.text);
        // Injected refusals carry code 4 in the error record.
        EXPECT_EQ(error.record.code, 4);
        // The refused call is still journaled, marked as failed.
        EXPECT_NE(lastLine().find(" -> fail"), std::string::npos);
        // Armed for one call only.
        EXPECT_GE(c.call(*this), 0) << error.str();
    }

    // A parameter's point fails that parameter only, and a refused value is
    // not kept.
    RaskControlFail("PLATE_STAR_MAX", 0, -1);
    EXPECT_LT(set(PLATE_STAR_MAX, 5), 0);
    // Another parameter passes while the PLATE_STAR_MAX point is armed.
    EXPECT_EQ(set(VPLATE_EXTRA_ANGLE_ANALYSE, 1), 0);
    ASSERT_EQ(apply(), 0) << error.str();
    // 2 comes from the first case's successful retry; the refused 5 was not kept.
    EXPECT_EQ(applied(PLATE_STAR_MAX), 2u);
    RaskControlClearFaults();

    // Lookups fail, but never the release.
    RaskControlFail("ObelLookupoporstub", 0, -1);
    // With the lookup point armed, the set returns -1000.
    EXPECT_EQ(set(PLATE_STAR_MAX, 1), -1000);
    // The release still succeeds with the lookup point armed.
    EXPECT_EQ(Release(handle), 0);
    // Nulled so TearDown does not release it again.
    handle = nullptr;
}

TEST_F(KovParametersTest, JournalsOutliveTheirRecognisers)
{
    ASSERT_EQ(set(PLATE_STAR_MAX, 2), 0);
    obel_object_s* second = Open(ValidOpenParams(), &error.record);
    ASSERT_NE(second, nullptr) << error.str();
    // Each open increments the counter, so the second serial is the first plus one.
    const uint64_t secondSerial = RaskControlPlateOpens();
    EXPECT_EQ(secondSerial, serial + 1);
    EXPECT_EQ(SetParam(second, PLATE_STAR_MAX, 7, &error.record), 0);
    // After this release the second recogniser's journal must stay readable below.
    ObelRls(second);

    EXPECT_EQ(RaskControlPlateParamLines(serial), std::vector<std::string>{"PLATE_STAR_MAX=2"});
    EXPECT_EQ(RaskControlPlateParamLines(secondSerial), std::vector<std::string>{"PLATE_STAR_MAX=7"});
    EXPECT_EQ(RaskControlPlateParamLines(0), RaskControlPlateParamLines(secondSerial));
    // More entries than room: the count says so.
    rask_param_call one{};
    // A null buffer with room 0 returns the entry count, 1.
    EXPECT_EQ(RaskControlPlateParamCalls(serial, nullptr, 0), 1);
    EXPECT_EQ(RaskControlPlateParamCalls(serial, &one, 1), 1);
    // A null buffer with nonzero room is refused.
    EXPECT_EQ(RaskControlPlateParamCalls(serial, nullptr, 1), -1);
    // A serial past the latest open is refused.
    EXPECT_EQ(RaskControlPlateParamCalls(secondSerial + 1, &one, 1), -1);
}

} // namespace
