// Opening the principal plate recogniser: a valid open record gives a live
// handle whose journal holds the record; every malformed record, a missing
// plate module and the fault point are refused with a text naming the cause,
// and leave nothing live.
#include "obel_test_support.h"

#include "rask/kov.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace obel_testing;

// Checks opening a recogniser against a registry holding only the "kov" module. SetUp forgets
// every module, loads "kov" and records the live "kov" object count and the stale-use count.
// TearDown clears armed fault points, forgets the modules again and requires both counters to be
// back at those baselines, so a handle a test leaves open fails the test. Each test opens through
// the support helper Open with a record from ValidOpenParams, changing one thing at a time. Before
// each expected refusal the shared error record is reset, so its text belongs to that call alone.
class KovOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forgetting first means modules loaded by an earlier test in the same process cannot hide
        // the missing-module refusal checked at the end.
        RaskControlForgetModules();
        LoadModules({"kov"});
        // Baselines are taken after loading, so anything the load itself leaves live is part of
        // the baseline rather than counted against the test.
        mLive = RaskControlLiveObjects("kov");
        mStale = RaskControlStaleObjectUses();
    }
    void TearDown() override
    {
        // Clearing armed points keeps a RaskControlFail from one test from refusing a call in the
        // next.
        RaskControlClearFaults();
        RaskControlForgetModules();
        // Comparing with the SetUp baseline rather than zero tolerates objects live before the
        // test while still catching a leaked recogniser.
        EXPECT_EQ(RaskControlLiveObjects("kov"), mLive);
        EXPECT_EQ(RaskControlStaleObjectUses(), mStale);
    }

    int64_t mLive = 0;
    uint64_t mStale = 0;
    // Refusal sink: record is passed as the error argument, and str() gives the text that the
    // refusal cases compare exactly.
    error_record error;
};

TEST_F(KovOpenTest, ValidRecordOpensAJournaledRecogniser)
{
    kovprinc_open_params params = ValidOpenParams();
    // Non-default roi and log_settings values make the byte comparison with the journal below
    // prove more than a copy of the defaults.
    params.roi[0] = 10;
    params.roi[1] = 20;
    params.log_settings = 1;
    // The plate-open counter before this open; the new recogniser's journal serial is before + 1,
    // which the lookups below rely on.
    const uint64_t before = RaskControlPlateOpens();
    obel_object_s* handle = Open(params, &error.record);
    ASSERT_NE(handle, nullptr) << error.str();
    EXPECT_EQ(RaskControlLiveObjects("kov"), mLive + 1);
    EXPECT_EQ(RaskControlPlateOpens(), before + 1);

    kovprinc_open_params journaled;
    // Serial 0 reads the latest open, which must be a byte-for-byte copy of the record passed in.
    ASSERT_EQ(RaskControlPlateOpenParams(0, &journaled), 0);
    EXPECT_EQ(std::memcmp(&journaled, &params, sizeof params), 0);
    // The same journal is also reachable by its explicit serial.
    ASSERT_EQ(RaskControlPlateOpenParams(before + 1, &journaled), 0);
    // A fresh recogniser has journaled no parameter calls; a null buffer with room 0 only returns
    // the count.
    EXPECT_EQ(RaskControlPlateParamCalls(0, nullptr, 0), 0);
    // No open happened past before + 1, so that serial is unknown and gives -1.
    EXPECT_EQ(RaskControlPlateOpenParams(before + 2, &journaled), -1);
    // A null output record is refused with -1 even for a valid serial.
    EXPECT_EQ(RaskControlPlateOpenParams(0, nullptr), -1);

    // Release must return 0; TearDown then confirms the live count dropped back.
    EXPECT_EQ(Release(handle), 0);
}

// One refusal case: the exact expected error text and an edit that spoils one field of an
// otherwise valid record.
struct open_refusal {
    const char* text;
    std::function<void(kovprinc_open_params&)> spoil;
};

TEST_F(KovOpenTest, MalformedRecordsAreRefusedByField)
{
    // The region texts show the default roi as [0, 0, 1279, 719], so each region case moves one
    // corner of that; width cases sit against the default largest width of 70.
    const open_refusal cases[] = {
        {"KovprincOpen_v2: byte 0x0 of the open record is 1, expected 0 (record not zeroed?)",
         [](kovprinc_open_params& p) { reinterpret_cast<unsigned char*>(&p)[0] = 1; }},
        {"KovprincOpen_v2: byte 0x174 of the open record is 7, expected 0 (record not zeroed?)",
         [](kovprinc_open_params& p) { reinterpret_cast<unsigned char*>(&p)[0x174] = 7; }},
        {"KovprincOpen_v2: byte 0x38 of the open record is 1, expected 0 (record not zeroed?)",
         [](kovprinc_open_params& p) { reinterpret_cast<unsigned char*>(&p)[0x38] = 1; }},
        {"KovprincOpen_v2: setting at 0x18 is 12, expected 13", [](kovprinc_open_params& p) { p.setting_18 = 12; }},
        {"KovprincOpen_v2: setting at 0x1c is 0, expected 40", [](kovprinc_open_params& p) { p.setting_1c = 0; }},
        {"KovprincOpen_v2: setting at 0x168 is 2, expected 1", [](kovprinc_open_params& p) { p.setting_168 = 2; }},
        {"KovprincOpen_v2: setting at 0x1a0 is 0, expected 1", [](kovprinc_open_params& p) { p.setting_1a0 = 0; }},
        {"KovprincOpen_v2: processing region [-1, 0, 1279, 719] is empty or negative",
         [](kovprinc_open_params& p) { p.roi[0] = -1; }},
        // All include points right of the frame: x0 = W, x1 = W - 1.
        {"KovprincOpen_v2: processing region [1280, 0, 1279, 719] is empty or negative",
         [](kovprinc_open_params& p) { p.roi[0] = 1280; }},
        {"KovprincOpen_v2: processing region [0, 5, 1279, 4] is empty or negative",
         [](kovprinc_open_params& p) {
             // Both values move: y0 = 5 with y1 = 4 gives a negative height, while y0 = 5 alone
             // would leave a valid region.
             p.roi[1] = 5;
             p.roi[3] = 4;
         }},
        {"KovprincOpen_v2: largest plate width is 0", [](kovprinc_open_params& p) {
             // The minimum is zeroed too, so the refusal comes from the zero maximum and not from
             // the minimum exceeding it.
             p.plate_width_max = 0;
             p.plate_width_min = 0;
         }},
        {"KovprincOpen_v2: smallest plate width 71 above largest 70",
         [](kovprinc_open_params& p) { p.plate_width_min = 71; }},
        {"KovprincOpen_v2: validity_min 256 outside 0..255", [](kovprinc_open_params& p) { p.validity_min = 256; }},
        {"KovprincOpen_v2: log_settings 2 outside 0..1", [](kovprinc_open_params& p) { p.log_settings = 2; }},
    };
    for (const open_refusal& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh valid record per case keeps one spoil from leaking into the next.
        kovprinc_open_params params = ValidOpenParams();
        c.spoil(params);
        // Reset before each open, so text left by the previous case cannot satisfy the comparison.
        error.reset();
        EXPECT_EQ(Open(params, &error.record), nullptr);
        EXPECT_EQ(error.str(), c.text);
    }
}

TEST_F(KovOpenTest, EdgeValuesAreAccepted)
{
    // Each edit puts one field exactly on the limit of its accepted range, pairing with a refused
    // case above, e.g. smallest width 70 accepted here and 71 refused there.
    const std::function<void(kovprinc_open_params&)> edges[] = {
        [](kovprinc_open_params& p) { p.roi[2] = p.roi[3] = 0; }, // one pixel
        [](kovprinc_open_params& p) { p.plate_width_min = 0; },  // no lower limit
        [](kovprinc_open_params& p) { p.plate_width_min = 70; }, // min == max
        [](kovprinc_open_params& p) { p.validity_min = 255; },
        [](kovprinc_open_params& p) { p.validity_min = 0; },
    };
    for (const auto& edit : edges) {
        kovprinc_open_params params = ValidOpenParams();
        edit(params);
        obel_object_s* handle = Open(params, &error.record);
        EXPECT_NE(handle, nullptr) << error.str();
        // The result is not checked here; TearDown's live-count comparison still catches a
        // recogniser that is not freed.
        ObelRls(handle);
    }
}

TEST_F(KovOpenTest, CallArgumentsAndStateAreChecked)
{
    const kovprinc_open_params params = ValidOpenParams();
    // A non-null address for the first argument, which must be null.
    int context = 0;
    struct call_refusal {
        const char* text;
        std::function<obel_object_s*(obel_error*)> call;
    };
    // Each call differs from the accepted form (nullptr, 0, 424, 2, record) in one argument, so
    // each text names exactly that argument's check.
    const call_refusal cases[] = {
        {"KovprincOpen_v2: reserved arguments must be 0",
         [&](obel_error* e) { return KovprincOpen_v2(&context, 0, 424, 2, &params, e); }},
        {"KovprincOpen_v2: reserved arguments must be 0",
         [&](obel_error* e) { return KovprincOpen_v2(nullptr, 1, 424, 2, &params, e); }},
        {"KovprincOpen_v2: null open record",
         [&](obel_error* e) { return KovprincOpen_v2(nullptr, 0, 424, 2, nullptr, e); }},
        {"KovprincOpen_v2: open record of 420 bytes, expected 424",
         [&](obel_error* e) { return KovprincOpen_v2(nullptr, 0, 420, 2, &params, e); }},
        {"KovprincOpen_v2: open record version 1, expected 2",
         [&](obel_error* e) { return KovprincOpen_v2(nullptr, 0, 424, 1, &params, e); }},
    };
    for (const call_refusal& c : cases) {
        error.reset();
        EXPECT_EQ(c.call(&error.record), nullptr);
        EXPECT_EQ(error.str(), c.text);
    }

    // As the two opens below show, the first call still succeeds and only the second is refused.
    RaskControlFail("KovprincOpen_v2", 1, 1);
    obel_object_s* first = Open(params, &error.record);
    EXPECT_NE(first, nullptr);
    error.reset();
    EXPECT_EQ(Open(params, &error.record), nullptr);
    EXPECT_EQ(error.str(), "KovprincOpen_v2: refused (injected fault)");
    // Frees the handle from before the refused call; the refused open must have left nothing live,
    // which TearDown verifies.
    ObelRls(first);

    // With the registry emptied, the same valid record is refused because its module is absent,
    // not because of its content.
    RaskControlForgetModules();
    error.reset();
    EXPECT_EQ(Open(params, &error.record), nullptr);
    EXPECT_EQ(error.str(), "KovprincOpen_v2: module <kov> is not loaded");
}

} // namespace
