/*
 * Exercises the four dynamic callbacks a recogniser calls on results whose spec points at a
 * spec_udata. init appends an observation built from the result, and fini leaves everything as it
 * was. superposition merges the second result's lists into the first and counts how often the
 * first's reading repeats. bestframe moves the other result's frame and best-frame fields over.
 * Each test result gets its own user data for a frame, as a duplicate would, and the
 * ObservationTest base checks that every blob and user data is released by the end.
 */
#include "observation_kit.h"

#include "tarvo/support/anpr_unit/track/tracking_callbacks.h"

#include <limits>

namespace {

using namespace observation_testing;
using namespace Tarvo::Support::AnprUnit::Tracking;
using Tarvo::quad2_i16;
using Tarvo::rect2_i16;

class TrackingCallbacks : public ObservationTest {
protected:
    // A result with user data of its own for `frame`, as the recogniser
    // makes it: the frame's user data duplicated, then the init callback.
    struct result {
        std::unique_ptr<rask_result_info> info;
        udata_ptr udata;
        spec_udata* u() const { return udata.get(); }
    };

    // The result's spec only points at the user data; the udata_ptr holds its one reference.
    result newTrackResult(blob_ptr& frame, const wchar_t* text = L"AB123", std::uint64_t trackId = 1)
    {
        result r;
        r.udata = newUdata(frame.get());
        r.info = newResult(r.u(), text, trackId);
        return r;
    }
};

TEST_F(TrackingCallbacks, InitRecordsTheReading)
{
    blob_ptr frame = test_frame::make(4000);
    result r = newTrackResult(frame, L"AB123C", 77);
    auto& spec = r.info->spec;
    spec.template_code = 704u << 20;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 70000 cut to 16 bits is 4464 (70000 - 65536). -3.7 truncates to -3 and 20.2 to 20.
    const double corners[8] = {10.9, 20.2, -3.7, 22.0, 70000.0, 40.5, nan, 3.0e9};
    std::copy(std::begin(corners), std::end(corners), spec.quad);
    // The vehicle box goes through the same 16-bit cut, so -70000 becomes -4464.
    const std::int32_t vehicle[4] = {1, 2, 70000, -70000};
    std::copy(std::begin(vehicle), std::end(vehicle), spec.vehicle);
    spec.char_count = 2;
    spec.chars[0].confidence = 1.0f;
    // A confidence product of 0.98 gives weight 55, the same value ObservationWeight gives for
    // that product.
    spec.chars[1].confidence = 0.98f;

    ASSERT_EQ(_T_do_dynamic_init(r.info.get(), nullptr, nullptr), 0);
    ASSERT_EQ(r.u()->primary.size(), 1u);
    const vrp_static& o = r.u()->primary[0];
    EXPECT_EQ(o.ts, 4000u);
    EXPECT_EQ(o.id, 77u);
    EXPECT_EQ(o.template_code, 704u << 20);
    // Truncated toward zero, then cut to 16 bits, also from values no 32-bit
    // integer holds (3e9 mod 65536 = 24064); NaN becomes 0.
    EXPECT_EQ(o.quad, (quad2_i16{{{10, 20}, {-3, 22}, {4464, 40}, {0, 24064}}}));
    EXPECT_EQ(o.car_rect, (rect2_i16{1, 2, 4464, -4464}));
    EXPECT_EQ(std::wstring(o.text), L"AB123C");
    EXPECT_EQ(o.weight, 55);
    EXPECT_EQ(std::wstring(r.u()->text), L"AB123C");
    EXPECT_TRUE(r.u()->secondary.empty());

    // A second init on the same result appends rather than replaces, and it picks up the changed
    // track id.
    r.info->spec.track_id = 78;
    ASSERT_EQ(_T_do_dynamic_init(r.info.get(), nullptr, nullptr), 0);
    ASSERT_EQ(r.u()->primary.size(), 2u);
    EXPECT_EQ(r.u()->primary[1].id, 78u);
}

// A text that fills all 16 characters without a terminator used to be kept
// as it was, and every later wide-string read ran past its end.
TEST_F(TrackingCallbacks, TextWithoutTerminatorIsCut)
{
    blob_ptr frame = test_frame::make(1);
    // Seventeen characters fill the record's text through index 15 without a terminator. The cut
    // keeps 15 characters and a terminator.
    result r = newTrackResult(frame, L"0123456789ABCDEFG");
    ASSERT_NE(r.info->spec.text[15], L'\0');
    ASSERT_EQ(_T_do_dynamic_init(r.info.get(), nullptr, nullptr), 0);
    EXPECT_EQ(std::wstring(r.u()->primary[0].text), L"0123456789ABCDE");
    EXPECT_EQ(std::wstring(r.u()->text), L"0123456789ABCDE");
}

TEST_F(TrackingCallbacks, ResultsWithoutRecordOrUserData)
{
    // For a result without user data, init, fini and superposition do nothing and return 0. A null
    // result is refused with -1, and so is bestframe with a missing other result.
    auto bare = newResult(nullptr, L"X");
    EXPECT_EQ(_T_do_dynamic_init(bare.get(), nullptr, nullptr), 0);
    EXPECT_EQ(_T_do_dynamic_init(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(_T_do_dynamic_fini(bare.get(), nullptr, nullptr), 0);
    EXPECT_EQ(_T_do_dynamic_superposition(bare.get(), bare.get(), nullptr, nullptr), 0);
    EXPECT_EQ(_T_do_dynamic_superposition(nullptr, bare.get(), nullptr, nullptr), -1);
    EXPECT_EQ(_T_do_dynamic_bestframe(bare.get(), nullptr, nullptr, nullptr), -1);

    blob_ptr frame = test_frame::make(5);
    result r = newTrackResult(frame);
    r.u()->primary.push_back(obs(5));
    // Merging in a result that has no user data leaves a's list as it was, and bestframe keeps a's
    // frame.
    EXPECT_EQ(_T_do_dynamic_superposition(r.info.get(), bare.get(), nullptr, nullptr), 0);
    EXPECT_EQ(r.u()->primary.size(), 1u);
    EXPECT_EQ(_T_do_dynamic_bestframe(r.info.get(), bare.get(), nullptr, nullptr), 0);
    EXPECT_EQ(r.u()->frame.get(), frame.get());
}

TEST_F(TrackingCallbacks, FiniTouchesNothing)
{
    blob_ptr frame = test_frame::make(5);
    result r = newTrackResult(frame);
    r.u()->primary.push_back(obs(5));
    // fini neither clears the lists nor releases a reference.
    EXPECT_EQ(_T_do_dynamic_fini(r.info.get(), nullptr, nullptr), 0);
    EXPECT_EQ(r.u()->primary.size(), 1u);
    EXPECT_EQ(r.u()->refs.load(), 1);
}

TEST_F(TrackingCallbacks, SuperpositionCountsRepeatedTexts)
{
    blob_ptr frame = test_frame::make(5);
    result a = newTrackResult(frame, L"AB123");
    result b = newTrackResult(frame, L"ZZ999");
    // a's stored text matches its result's text, so the merge counts a repeat and 1 becomes 2.
    std::wcscpy(a.u()->text, L"AB123");

    ASSERT_EQ(_T_do_dynamic_superposition(a.info.get(), b.info.get(), nullptr, nullptr), 0);
    EXPECT_EQ(a.u()->repeat, 2);
    std::wcscpy(a.info->spec.text, L"AB128"); // the track now reads otherwise
    ASSERT_EQ(_T_do_dynamic_superposition(a.info.get(), b.info.get(), nullptr, nullptr), 0);
    // A differing text resets repeat to 1 and stores the new reading in a's user data. Only a's
    // own result text is compared, never b's ZZ999.
    EXPECT_EQ(a.u()->repeat, 1);
    EXPECT_EQ(std::wstring(a.u()->text), L"AB128");
    EXPECT_EQ(std::wstring(b.u()->text), L""); // b's user data is not touched

    // 8 bits: from 1, 255 more unchanged merges wrap to 0.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(_T_do_dynamic_superposition(a.info.get(), b.info.get(), nullptr, nullptr), 0);
    EXPECT_EQ(a.u()->repeat, 0);
}

TEST_F(TrackingCallbacks, SuperpositionMovesObservations)
{
    struct lists {
        std::vector<vrp_static> primary;
        std::vector<vrp_static> secondary;
    };
    struct row {
        const char* name;
        lists a;
        lists b;
        std::vector<std::uint64_t> aPrimary;
        std::vector<std::uint64_t> aSecondary;
    };
    // In these rows b's primary list is appended when it starts at or after a's last time stamp,
    // and an equal first stamp is kept once (20 in the fourth row). An older b list goes to a's
    // secondary list instead, merged in time order: b's {10, 20} with a's secondary {35} gives
    // {10, 20, 35}. b's secondary list is merged the same way, and b ends empty in each row.
    const row rows[] = {
        {"b empty", {obsList({10, 20}), {}}, {}, {10, 20}, {}},
        {"a empty takes b", {}, {obsList({30, 40}), {}}, {30, 40}, {}},
        {"b continues a", {obsList({10, 20}), {}}, {obsList({30, 40}), {}}, {10, 20, 30, 40}, {}},
        {"b starts where a ends", {obsList({10, 20}), {}}, {obsList({20, 30}), {}}, {10, 20, 30}, {}},
        {"overlap goes to the secondary list", {obsList({30, 40}), obsList({35})}, {obsList({10, 20}), {}},
         {30, 40}, {10, 20, 35}},
        {"b's secondary list joins a's", {obsList({10, 20}), obsList({12})}, {obsList({30}), obsList({5, 25})},
         {10, 20, 30}, {5, 12, 25}},
        {"b's secondary list into an empty one", {obsList({10}), {}}, {{}, obsList({5})}, {10}, {5}},
    };
    blob_ptr frame = test_frame::make(5);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Fresh results are made for each row, so lists moved in one row cannot carry into the
        // next. All rows share the one frame.
        result a = newTrackResult(frame);
        result b = newTrackResult(frame);
        a.u()->primary = r.a.primary;
        a.u()->secondary = r.a.secondary;
        b.u()->primary = r.b.primary;
        b.u()->secondary = r.b.secondary;
        ASSERT_EQ(_T_do_dynamic_superposition(a.info.get(), b.info.get(), nullptr, nullptr), 0);
        EXPECT_EQ(timestamps(a.u()->primary), r.aPrimary);
        EXPECT_EQ(timestamps(a.u()->secondary), r.aSecondary);
        EXPECT_TRUE(b.u()->primary.empty());
        EXPECT_TRUE(b.u()->secondary.empty());
    }
}

TEST_F(TrackingCallbacks, LoneSightingJoinsUnderTheTrackId)
{
    blob_ptr frame = test_frame::make(5);
    result a = newTrackResult(frame);
    result b = newTrackResult(frame);
    // a's observations carry id 11; b's single observation carries id 12.
    a.u()->primary = {obs(30, 0, 11), obs(40, 0, 11)};
    b.u()->primary = {obs(50, 0, 12)};
    ASSERT_EQ(_T_do_dynamic_superposition(a.info.get(), b.info.get(), nullptr, nullptr), 0);
    ASSERT_EQ(a.u()->primary.size(), 3u);
    // The appended observation takes a's id 11, not its own 12.
    EXPECT_EQ(a.u()->primary[2].id, 11u);
}

// A result merged with a result sharing its user data used to append the
// list to itself.
TEST_F(TrackingCallbacks, SuperpositionWithItsOwnUserData)
{
    blob_ptr frame = test_frame::make(5);
    result a = newTrackResult(frame, L"AB123");
    std::wcscpy(a.u()->text, L"AB123");
    a.u()->primary = obsList({10, 20});
    a.u()->secondary = obsList({15});
    // A second result points at a's own user data without taking a reference.
    auto same = newResult(a.u(), L"AB123");
    ASSERT_EQ(_T_do_dynamic_superposition(a.info.get(), same.get(), nullptr, nullptr), 0);
    EXPECT_EQ(timestamps(a.u()->primary), (std::vector<std::uint64_t>{10, 20}));
    EXPECT_EQ(timestamps(a.u()->secondary), (std::vector<std::uint64_t>{15}));
    // The lists stay as they were, but the matching text still counts as a repeat.
    EXPECT_EQ(a.u()->repeat, 2);
}

TEST_F(TrackingCallbacks, BestFrameTakesTheOtherFrame)
{
    int firstDeleted = 0;
    int betterDeleted = 0;
    blob_ptr first = test_frame::make(10, &firstDeleted);
    blob_ptr better = test_frame::make(20, &betterDeleted);
    result a = newTrackResult(first);
    result b = newTrackResult(better);
    // Dropping the test's pointer leaves a's user data as the only holder of the first frame.
    first.reset();
    b.info->spec.best_ts = 0x1122334455667788u;
    b.info->spec.best_frame_no = 42;

    ASSERT_EQ(_T_do_dynamic_bestframe(a.info.get(), b.info.get(), nullptr, nullptr), 0);
    EXPECT_EQ(a.u()->frame.get(), better.get());
    EXPECT_EQ(firstDeleted, 1); // a's old frame was dropped once
    // The best time stamp and frame number are copied from b's spec into a's.
    EXPECT_EQ(a.info->spec.best_ts, 0x1122334455667788u);
    EXPECT_EQ(a.info->spec.best_frame_no, 42u);

    // The same frame again: kept alive through the swap.
    better.reset();
    // a already holds this frame and b holds it too, so the swap must not let its count reach 0
    // between dropping and taking.
    ASSERT_EQ(_T_do_dynamic_bestframe(a.info.get(), b.info.get(), nullptr, nullptr), 0);
    EXPECT_EQ(betterDeleted, 0);
    b.udata.reset();
    // a's reference alone keeps the frame alive until a's user data is released.
    EXPECT_EQ(betterDeleted, 0);
    a.udata.reset();
    EXPECT_EQ(betterDeleted, 1);
}

// The order the recogniser follows for two frames of one plate: each frame
// gets user data, each result a duplicate and an init, the second result is
// merged into the first, gives it its frame, and everything is released.
TEST_F(TrackingCallbacks, TwoFramesOfOnePlateEndWithNothingLeft)
{
    int deleted[2] = {0, 0};
    blob_ptr frames[2] = {test_frame::make(40, &deleted[0]), test_frame::make(80, &deleted[1])};
    std::unique_ptr<rask_result_info> results[2];
    // For each frame, the adapter makes its own record, gives a duplicate to the result and runs
    // init to record the frame's observation. The adapter then releases its record, after which
    // only the result's copy holds the frame.
    for (int i = 0; i < 2; ++i) {
        spec_udata* perFrame = spec_udata::create(frames[i].get());
        const rask_ucontext context = spec_udata::context(perFrame);
        rask_ucontext copy{};
        ASSERT_EQ(context.duplicate(&context, &copy, nullptr), 0);
        results[i] = newResult(static_cast<spec_udata*>(copy.udata), L"AB123", 1);
        ASSERT_EQ(_T_do_dynamic_init(results[i].get(), nullptr, nullptr), 0);
        context.release(context.udata, 0, nullptr); // the adapter's own reference
    }
    frames[0].reset();
    frames[1].reset();
    // Both frames live on through the results' user data.
    EXPECT_EQ(deleted[0] + deleted[1], 0);

    // Result 1 is merged into result 0 and gives it frame 80. Frame 40 is then left with no holder
    // and is deleted.
    ASSERT_EQ(_T_do_dynamic_superposition(results[0].get(), results[1].get(), nullptr, nullptr), 0);
    ASSERT_EQ(_T_do_dynamic_bestframe(results[0].get(), results[1].get(), nullptr, nullptr), 0);
    auto* kept = static_cast<spec_udata*>(results[0]->spec.udata);
    EXPECT_EQ(timestamps(kept->primary), (std::vector<std::uint64_t>{40, 80}));
    EXPECT_EQ(kept->repeat, 2);
    EXPECT_EQ(deleted[0], 1); // nobody needs the first frame any more

    // Result 1's user data is freed, but frame 80 survives in the kept record until that record is
    // released.
    EXPECT_EQ(spec_udata::release(results[1]->spec.udata, 0, nullptr), 0);
    EXPECT_EQ(deleted[1], 0);
    EXPECT_EQ(spec_udata::release(kept, 0, nullptr), 0);
    EXPECT_EQ(deleted[0], 1);
    EXPECT_EQ(deleted[1], 1);
}

} // namespace
