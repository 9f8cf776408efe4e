// When a result makes the adapter report its track, and what the report
// holds: the reporting state table, the refusals of final reports and
// updateTrackList.
#include "../../src/engine/track_reporting.h"

#include "results_kit.h"

#include "plenar_testing/log_capture.h"
#include "tarvo/anpr_states.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using namespace results_testing;
using plenar_testing::log_capture;
using Tarvo::Support::AnprUnit::_T_report_track;
using Tarvo::Support::AnprUnit::_T_track_step;
using Tarvo::Support::AnprUnit::track_report;
using Tarvo::Support::AnprUnit::track_rules;
using Tarvo::Support::AnprUnit::track_step;
using Tarvo::Support::AnprUnit::updateTrackList;

// The table treats the bit value 2 as this flag: the row with flags 0x2 | 0x1 ends the same way as
// the kEnded row with the same state and repeat.
constexpr std::uint32_t kEnded = RASK_RESULT_F_ENDED;

// One row of the state table. It holds the track's current state, how many times its reading has
// held, the result flags and the size_min rule, together with the state and report that
// _T_track_step must return.
struct step_case {
    std::uint8_t state;
    std::uint8_t repeat;
    std::uint32_t flags;
    std::uint16_t size_min;
    track_step expected;
};

// Prints a row so that a failing parameterised case names its inputs. The expected outcome is left
// out because the assertion messages show it.
std::ostream& operator<<(std::ostream& os, const step_case& c)
{
    return os << "state " << int{c.state} << ", repeat " << int{c.repeat} << ", flags " << c.flags << ", size_min "
              << c.size_min;
}

class TrackStep : public ::testing::TestWithParam<step_case> {};

// Only the returned state and report are checked. _T_track_step takes plain values, so no user
// data or frame is involved.
TEST_P(TrackStep, FollowsTheStateTable)
{
    const step_case& c = GetParam();
    const track_step got = _T_track_step(c.state, c.repeat, c.flags, c.size_min);
    EXPECT_EQ(int{got.state}, int{c.expected.state});
    EXPECT_EQ(got.report, c.expected.report);
}

// Producers and readers name the states; the numbers are fixed.
static_assert(Tarvo::kAnprTrackNew == 0 && Tarvo::kAnprTrackStarted == 1 && Tarvo::kAnprTrackRunning == 3 &&
              Tarvo::kAnprTrackFinal == 4);
static_assert(Tarvo::kAnprScenePlates == 1 && Tarvo::kAnprSceneExpired == 2 && Tarvo::kAnprSceneNoPlate == 3);
static_assert(Tarvo::AnprTrackIsFinal(4) && Tarvo::AnprTrackIsFinal(5) && Tarvo::AnprTrackIsFinal(7) &&
              !Tarvo::AnprTrackIsFinal(1) && !Tarvo::AnprTrackIsFinal(3));

constexpr auto kNone = track_report::none;
constexpr auto kStart = track_report::start;
constexpr auto kFinal = track_report::final;

// Rows read as {state, repeat, flags, size_min, {next state, report}}. In these rows the final
// state is 4 plus the state the step would otherwise reach. A new unconfirmed track ends at 4, a
// track confirmed on the same step ends at 5 (4 + 1), and a started or running track ends at 7 (4
// + 3). A track is confirmed once repeat reaches size_min: repeat 3 with size_min 3 starts, repeat
// 2 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackStep,
    ::testing::Values(
        // A new track: confirmed once its reading held size_min times.
        step_case{0, 2, kEnded, 3, {4, kFinal}}, step_case{0, 2, 0, 3, {0, kNone}},
        step_case{0, 3, kEnded, 3, {5, kFinal}}, step_case{0, 3, 0, 3, {1, kStart}},
        step_case{0, 4, 0, 3, {1, kStart}},
        // size_min 0: started the first time it is met.
        step_case{0, 0, 0, 0, {1, kStart}}, step_case{0, 1, kEnded, 0, {5, kFinal}},
        // A started track runs quietly, then ends.
        step_case{1, 1, kEnded, 3, {7, kFinal}}, step_case{1, 1, 0, 3, {3, kNone}},
        step_case{3, 9, 0, 3, {3, kNone}}, step_case{3, 9, kEnded, 3, {7, kFinal}},
        // A final track is reported each time it is met.
        step_case{4, 1, 0, 3, {4, kFinal}}, step_case{5, 1, 0, 3, {5, kFinal}}, step_case{7, 1, 0, 3, {7, kFinal}},
        step_case{7, 1, kEnded, 3, {7, kFinal}},
        // Only bit value 2 of the flags is looked at.
        step_case{1, 1, 0x1u | 0x10u, 3, {3, kNone}}, step_case{0, 3, 0x2u | 0x1u, 3, {5, kFinal}}));

class TrackReporting : public ResultsTest {
protected:
    // The tests below read these as the adapter number put into engine_ref (7), the lowest
    // confidence a final report may have (45, inclusive) and size_min (3).
    static constexpr track_rules kRules{7, 45, 3};

    // The frame has time stamp 5000. The user data made from it holds a reference, so every
    // reported track can carry this same frame pointer.
    blob_ptr frame = bare_frame::make(5000);
    udata_ptr udata = NewUdata(frame.get());
    engine_tracks tracks;
    // Captures the log lines emitted during the test, so refusals can be checked by level,
    // function and text.
    log_capture log;
};

TEST_F(TrackReporting, AStartReportCopiesTheListsAndAFinalOneTakesThemOver)
{
    udata->primary = ObsList({1000, 2000, 3000});
    udata->secondary = ObsList({2500});
    // repeat 3 meets size_min 3, so the first step moves the new track to state 1 with a start
    // report.
    udata->repeat = 3;

    _T_report_track(Result(udata.get())->spec, *udata, kRules, tracks);
    ASSERT_EQ(tracks.size(), 1u);
    const vrp_track& start = tracks.back();
    EXPECT_EQ(start.stat, 1);
    EXPECT_EQ(Timestamps(start.primary), (std::vector<std::uint64_t>{1000, 2000, 3000}));
    EXPECT_EQ(Timestamps(start.secondary), (std::vector<std::uint64_t>{2500}));
    EXPECT_EQ(udata->primary.size(), 3u) << "a start leaves the lists to grow";
    EXPECT_EQ(udata->state, 1);

    // The second step has no ended flag: state 1 becomes 3 and nothing is added to tracks.
    _T_report_track(Result(udata.get())->spec, *udata, kRules, tracks);
    EXPECT_EQ(tracks.size(), 1u) << "a running track is not reported";
    EXPECT_EQ(udata->state, 3);

    udata->primary.push_back(Obs(4000));
    // The ended flag on a running track gives state 7. This report moves the lists out of the user
    // data, so it holds all four primary observations and the user data is left empty.
    _T_report_track(Result(udata.get(), 9, kEnded)->spec, *udata, kRules, tracks);
    ASSERT_EQ(tracks.size(), 2u);
    const vrp_track& final = tracks.back();
    EXPECT_EQ(final.stat, 7);
    EXPECT_EQ(Timestamps(final.primary), (std::vector<std::uint64_t>{1000, 2000, 3000, 4000}));
    EXPECT_EQ(Timestamps(final.secondary), (std::vector<std::uint64_t>{2500}));
    EXPECT_TRUE(udata->primary.empty());
    EXPECT_TRUE(udata->secondary.empty());
    EXPECT_EQ(udata->state, 7);
}

TEST_F(TrackReporting, TheTrackCarriesTheResultTheBestFrameAndTheAdapterNumber)
{
    udata->primary = ObsList({1000, 2000, 3000});
    auto r = Result(udata.get(), 9, kEnded, 88.5f, L"XY987");
    r->spec.template_code = 643u << 20;
    // Starting from running state 3 with the ended flag gives a final report at once, and the
    // three observations meet size_min.
    udata->state = 3;
    _T_report_track(r->spec, *udata, kRules, tracks);

    ASSERT_EQ(tracks.size(), 1u);
    const vrp_track& t = tracks.front();
    // The track shares the fixture's frame pointer rather than another frame.
    EXPECT_EQ(t.frame.get(), frame.get());
    EXPECT_TRUE(t.alarms.empty());
    EXPECT_EQ(t.text, L"XY987");
    EXPECT_EQ(t.template_code, 643u << 20);
    EXPECT_EQ(t.confidence, 88.5f);
    EXPECT_EQ(t.stat, 7);
    // engine_ref comes from the first field of kRules and has nothing to do with the track's
    // state, which is also 7 here.
    EXPECT_EQ(t.engine_ref, 7);
    EXPECT_EQ(t.primary.front().quad, Obs(1000).quad);
}

TEST_F(TrackReporting, ATextFillingTheWholeRecordIsCutAtItsSixteenCharacters)
{
    udata->primary = ObsList({1000});
    auto r = Result(udata.get());
    // Every slot of the result's text is filled, leaving no terminator, and the report must still
    // stop at 16 characters.
    for (wchar_t& c : r->spec.text)
        c = L'Z';
    r->spec.confidence = 90;
    updateTrackList(r->spec, *udata, 0, tracks);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks.front().text, std::wstring(16, L'Z'));
}

TEST_F(TrackReporting, ATrackShorterThanSizeMinIsRefusedAsValidLost)
{
    // size_min 3 and a result whose reading held twice: never started, and
    // it ends with two observations.
    udata->primary = ObsList({1000, 2000});
    // repeat 2 stays under size_min 3, so the first step leaves state 0 and reports nothing.
    udata->repeat = 2;
    _T_report_track(Result(udata.get())->spec, *udata, kRules, tracks);
    EXPECT_TRUE(tracks.empty());
    // The track ends while new and unconfirmed, which gives state 4. That is a final report whose
    // length 2 is under size_min 3, so it is refused and logged at level 3.
    _T_report_track(Result(udata.get(), 9, kEnded)->spec, *udata, kRules, tracks);
    EXPECT_TRUE(tracks.empty());
    EXPECT_EQ(udata->state, 4);
    EXPECT_TRUE(log.has(3, "unpackEnsemble", "done: skip track (valid-lost, len:2, min-len:3)")) << log.dump();
    EXPECT_EQ(udata->primary.size(), 2u) << "a refused track keeps its observations";
}

TEST_F(TrackReporting, SecondaryObservationsCountTowardsTheLength)
{
    // Two primary observations plus one secondary make length 3, exactly size_min, so the final
    // report is allowed.
    udata->primary = ObsList({1000, 3000});
    udata->secondary = ObsList({2000});
    udata->state = 3;
    _T_report_track(Result(udata.get(), 9, kEnded)->spec, *udata, kRules, tracks);
    EXPECT_EQ(tracks.size(), 1u) << log.dump();
}

TEST_F(TrackReporting, AConfidenceBelowValidityMinOrNotANumberIsRefused)
{
    struct confidence_case {
        float confidence;
        const char* refusal; // null: reported
    };
    // 44.9f is printed after conversion to double, which gives 44.900002. The value 45.0 sits on
    // the limit and passes, so the minimum is inclusive. NaN and minus infinity must both be
    // refused and named in the log.
    const confidence_case cases[] = {
        {44.9f, "done: skip track (confidence:44.900002)"},
        {45.0f, nullptr},
        {99.0f, nullptr},
        {std::numeric_limits<float>::quiet_NaN(), "done: skip track (confidence:nan)"},
        {-std::numeric_limits<float>::infinity(), "done: skip track (confidence:-inf)"},
    };
    for (const confidence_case& c : cases) {
        SCOPED_TRACE(c.confidence);
        // The log, the tracks and the lists are reset each round, so one case's report or refusal
        // cannot satisfy the next case.
        log.clear();
        tracks.clear();
        udata->primary = ObsList({1000, 2000, 3000});
        udata->state = 3;
        _T_report_track(Result(udata.get(), 9, kEnded, c.confidence)->spec, *udata, kRules, tracks);
        if (c.refusal == nullptr) {
            EXPECT_EQ(tracks.size(), 1u) << log.dump();
        } else {
            EXPECT_TRUE(tracks.empty());
            EXPECT_TRUE(log.has(3, "unpackEnsemble", c.refusal)) << log.dump();
        }
    }
}

TEST_F(TrackReporting, AStartIsReportedWhateverItsLengthAndConfidence)
{
    udata->primary = ObsList({1000});
    udata->repeat = 3;
    // A start report goes out at confidence 10 with a single observation. The length and
    // confidence limits apply only to final reports, and nothing is logged.
    _T_report_track(Result(udata.get(), 9, 0, 10.0f)->spec, *udata, kRules, tracks);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks.front().stat, 1);
    EXPECT_EQ(log.lines().size(), 0u) << log.dump();
}

TEST_F(TrackReporting, AFinalTrackMetAgainIsReportedAgainWithWhatItHoldsThen)
{
    udata->primary = ObsList({1000, 2000, 3000});
    udata->state = 3;
    _T_report_track(Result(udata.get(), 9, kEnded)->spec, *udata, kRules, tracks);
    ASSERT_EQ(tracks.size(), 1u);
    // Met again (not ended this time) after more observations came in.
    udata->primary = ObsList({4000, 5000, 6000});
    // Without the ended flag, state 7 stays final, so the table reports the track again with the
    // lists it holds now.
    _T_report_track(Result(udata.get())->spec, *udata, kRules, tracks);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks.back().stat, 7);
    EXPECT_EQ(Timestamps(tracks.back().primary), (std::vector<std::uint64_t>{4000, 5000, 6000}));
}

} // namespace
