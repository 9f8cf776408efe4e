// Refusals of the make/model and seat-belt analyses, and what they answer
// for a region that shows no scripted vehicle: every bad argument is refused
// with its cause and leaves the caller's records untouched, a failure also
// reaches the recogniser's logger, and nothing found is a success with empty
// results.
#include "obel_test_support.h"

#include "rask/array.h"
#include "rask/mmr.h"
#include "rask/rask_control.h"
#include "rask/sbr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace obel_testing;

// Checks that the make/model and seat-belt analyses refuse bad arguments and answer a region with
// no scripted vehicle. Each test gets freshly loaded "mmr" and "sbr" modules, one recogniser of
// each kind, and a uniform 64x48 byte plane viewed over the fixture's own pixel buffer. The tests
// seed the caller's records with sentinel values, so any write a refused call makes shows up.
// TearDown releases both recognisers and clears faults and modules, so no fault armed by one test
// reaches the next.
class VehicleAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forgetting modules before loading gives each test the same starting point, whatever an
        // earlier test loaded.
        RaskControlForgetModules();
        LoadModules({"mmr", "sbr"});
        mmr = MmrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
        sbr = SbrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
        ASSERT_NE(mmr, nullptr) << error.str();
        ASSERT_NE(sbr, nullptr) << error.str();
        // The plane's data points into `pixels`, so the vector is kept as a member and must
        // outlive `plane`.
        pixels.assign(64 * 48, 0x80);
        // Sizes are rows then columns, and steps are bytes per row then per column. Element (2, 3)
        // therefore sits at offset 2*64 + 3*1 = 131.
        const uint32_t sizes[] = {48, 64};
        const uint32_t steps[] = {64, 1};
        rask_arrparms_t parms;
        ASSERT_EQ(RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW), 0);
        ASSERT_EQ(RaskARRAYinit(&plane, pixels.data(), &parms), 0);
        // Opening and array setup may have written to the record, so it is emptied before a test
        // reads it.
        error.reset();
    }
    void TearDown() override
    {
        ObelRls(mmr);
        ObelRls(sbr);
        RaskControlClearFaults();
        RaskControlForgetModules();
    }

    obel_object_s* mmr = nullptr;
    obel_object_s* sbr = nullptr;
    std::vector<uint8_t> pixels;
    rask_Array_t plane{};
    error_record error;
};

// The pointer 0x1 and the value -7 are only compared against, never dereferenced; a record still
// equal to them was not written.
const rask_mmr_attr kUntouchedAttr{reinterpret_cast<const char*>(0x1), -7.0f};
const rask_sbr_seat_t kUntouchedSeat{{-7, -7, -7, -7}, -7, -7.0f};

bool Untouched(const rask_mmr_attr& a)
{
    return a.text == kUntouchedAttr.text && a.confidence == kUntouchedAttr.confidence;
}

bool Untouched(const rask_sbr_seat_t& s)
{
    // The seat record is compared byte for byte, so a change to any field is caught.
    return std::memcmp(&s, &kUntouchedSeat, sizeof s) == 0;
}

TEST_F(VehicleAnalysisTest, NothingScriptedReadsAsNothingFound)
{
    rask_mmr_attr make = kUntouchedAttr, model = kUntouchedAttr, cls = kUntouchedAttr;
    // On success with nothing found, all three attribute records are overwritten with a null text
    // and zero confidence.
    ASSERT_EQ(RaskMMRanalyze(mmr, &plane, &make, &model, &cls, &error.record, 0.5), 0) << error.str();
    for (const rask_mmr_attr* a : {&make, &model, &cls}) {
        EXPECT_EQ(a->text, nullptr);
        EXPECT_EQ(a->confidence, 0.0f);
    }

    rask_sbr_seat_t left = kUntouchedSeat, right = kUntouchedSeat;
    // The seat records, unlike the attribute records, stay exactly as the caller left them when
    // nothing is found.
    ASSERT_EQ(RaskSBRanalyze(sbr, &plane, &left, &right, &error.record), 0) << error.str();
    EXPECT_TRUE(Untouched(left));
    EXPECT_TRUE(Untouched(right));
}

TEST_F(VehicleAnalysisTest, MakeModelRefusals)
{
    rask_Array_t cube = plane;
    cube.parms.ndims = 3;
    rask_Array_t strided = plane;
    // A column step of 2 puts element (0, 1) at offset 2 instead of 1, so a row's bytes are not
    // contiguous.
    strided.parms.steps[0] = 128;
    strided.parms.steps[1] = 2;
    rask_Array_t empty = plane;
    empty.data = nullptr;
    rask_mmr_attr make = kUntouchedAttr, model = kUntouchedAttr, cls = kUntouchedAttr;
    struct refusal {
        std::string text;
        std::function<int64_t()> call;
    };
    // Each message is matched exactly. The make and class null cases share one text, so the cause
    // names no parameter.
    const refusal cases[] = {
        {"RaskMMRanalyze: null recogniser",
         [&] { return RaskMMRanalyze(nullptr, &plane, &make, &model, &cls, &error.record, 0.5); }},
        {"RaskMMRanalyze: null result record",
         [&] { return RaskMMRanalyze(mmr, &plane, nullptr, &model, &cls, &error.record, 0.5); }},
        {"RaskMMRanalyze: null result record",
         [&] { return RaskMMRanalyze(mmr, &plane, &make, &model, nullptr, &error.record, 0.5); }},
        {"RaskMMRanalyze: threshold -0.1 outside 0..1",
         [&] { return RaskMMRanalyze(mmr, &plane, &make, &model, &cls, &error.record, -0.1); }},
        {"RaskMMRanalyze: threshold 1.5 outside 0..1",
         [&] { return RaskMMRanalyze(mmr, &plane, &make, &model, &cls, &error.record, 1.5); }},
        {"RaskMMRanalyze: threshold nan outside 0..1",
         [&] { return RaskMMRanalyze(mmr, &plane, &make, &model, &cls, &error.record, std::nan("")); }},
        {"RaskMMRanalyze: vehicle region: null array",
         [&] { return RaskMMRanalyze(mmr, nullptr, &make, &model, &cls, &error.record, 0.5); }},
        {"RaskMMRanalyze: vehicle region: array without data",
         [&] { return RaskMMRanalyze(mmr, &empty, &make, &model, &cls, &error.record, 0.5); }},
        {"RaskMMRanalyze: vehicle region: not a 2-D array",
         [&] { return RaskMMRanalyze(mmr, &cube, &make, &model, &cls, &error.record, 0.5); }},
        {"RaskMMRanalyze: vehicle region: the bytes of a row are not contiguous",
         [&] { return RaskMMRanalyze(mmr, &strided, &make, &model, &cls, &error.record, 0.5); }},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.text);
        // Resetting before each call makes the record hold only this case's message. The untouched
        // check runs after every case, so no refusal may write a record.
        error.reset();
        EXPECT_LT(c.call(), 0);
        EXPECT_EQ(error.str(), c.text);
        EXPECT_TRUE(Untouched(make) && Untouched(model) && Untouched(cls));
    }
}

TEST_F(VehicleAnalysisTest, SeatBeltRefusals)
{
    rask_Array_t cube = plane;
    cube.parms.ndims = 3;
    rask_sbr_seat_t left = kUntouchedSeat, right = kUntouchedSeat;
    struct refusal {
        std::string text;
        std::function<int64_t()> call;
    };
    // Unlike the make/model cases, the seat-belt set has no threshold, empty-data or stride cases.
    const refusal cases[] = {
        {"RaskSBRanalyze: null recogniser", [&] { return RaskSBRanalyze(nullptr, &plane, &left, &right, &error.record); }},
        {"RaskSBRanalyze: null seat record", [&] { return RaskSBRanalyze(sbr, &plane, nullptr, &right, &error.record); }},
        {"RaskSBRanalyze: null seat record", [&] { return RaskSBRanalyze(sbr, &plane, &left, nullptr, &error.record); }},
        {"RaskSBRanalyze: region: null array", [&] { return RaskSBRanalyze(sbr, nullptr, &left, &right, &error.record); }},
        {"RaskSBRanalyze: region: not a 2-D array",
         [&] { return RaskSBRanalyze(sbr, &cube, &left, &right, &error.record); }},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.text);
        error.reset();
        EXPECT_LT(c.call(), 0);
        EXPECT_EQ(error.str(), c.text);
        EXPECT_TRUE(Untouched(left) && Untouched(right));
    }
}

TEST_F(VehicleAnalysisTest, RecognisersOfAnotherKindOrReleasedAreRefused)
{
    rask_mmr_attr make{}, model{}, cls{};
    rask_sbr_seat_t left{}, right{};
    // Each recogniser is handed to the other kind's analysis; the message names both kinds and
    // keeps the call's prefix.
    EXPECT_LT(RaskMMRanalyze(sbr, &plane, &make, &model, &cls, &error.record, 0.5), 0);
    EXPECT_NE(error.str().find("is a sbr, not a mmr"), std::string::npos) << error.str();
    EXPECT_EQ(error.str().rfind("RaskMMRanalyze: ", 0), 0u) << error.str();
    EXPECT_LT(RaskSBRanalyze(mmr, &plane, &left, &right, &error.record), 0);
    EXPECT_NE(error.str().find("is a mmr, not a sbr"), std::string::npos) << error.str();

    // Using a released handle must be refused and must raise the stale-use count by exactly one.
    const uint64_t stale = RaskControlStaleObjectUses();
    obel_object_s* gone = MmrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
    ASSERT_NE(gone, nullptr) << error.str();
    ObelRls(gone);
    EXPECT_LT(RaskMMRanalyze(gone, &plane, &make, &model, &cls, &error.record, 0.5), 0);
    EXPECT_NE(error.str().find("is not live"), std::string::npos) << error.str();
    EXPECT_EQ(RaskControlStaleObjectUses(), stale + 1);
}

TEST_F(VehicleAnalysisTest, FaultPointsFailTheAnalyses)
{
    rask_mmr_attr make = kUntouchedAttr, model = kUntouchedAttr, cls = kUntouchedAttr;
    RaskControlFail("RaskMMRanalyze", 0, 1);
    // The fault armed just above fails this call. The identical call that follows succeeds, so the
    // fault affects only one call.
    EXPECT_LT(RaskMMRanalyze(mmr, &plane, &make, &model, &cls, &error.record, 0.5), 0);
    EXPECT_EQ(error.str(), "RaskMMRanalyze: refused (injected fault)");
    EXPECT_TRUE(Untouched(make) && Untouched(model) && Untouched(cls));
    EXPECT_EQ(RaskMMRanalyze(mmr, &plane, &make, &model, &cls, &error.record, 0.5), 0);

    rask_sbr_seat_t left = kUntouchedSeat, right = kUntouchedSeat;
    RaskControlFail("RaskSBRanalyze", 0, 1);
    EXPECT_LT(RaskSBRanalyze(sbr, &plane, &left, &right, &error.record), 0);
    EXPECT_EQ(error.str(), "RaskSBRanalyze: refused (injected fault)");
    EXPECT_EQ(RaskSBRanalyze(sbr, &plane, &left, &right, &error.record), 0);
}

TEST_F(VehicleAnalysisTest, FailuresReachTheLoggerEvenWithoutARecord)
{
    obel_object_s* loud = MmrOpen(nullptr, 0, nullptr, 0, 0, _G_Rask_stderr_logger, &error.record);
    ASSERT_NE(loud, nullptr) << error.str();
    rask_mmr_attr make{}, model{}, cls{};
    testing::internal::CaptureStderr();
    // The error record is null here. A threshold of 2.0 is out of range, and the refusal goes only
    // to this recogniser's logger, printed as "2".
    EXPECT_LT(RaskMMRanalyze(loud, &plane, &make, &model, &cls, nullptr, 2.0), 0);
    // This recogniser was opened without a logger, so the same refusal adds nothing to stderr and
    // the capture holds one line.
    EXPECT_LT(RaskMMRanalyze(mmr, &plane, &make, &model, &cls, nullptr, 2.0), 0); // silent
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged, "rask: RaskMMRanalyze: threshold 2 outside 0..1\n");
    ObelRls(loud);
}

} // namespace
