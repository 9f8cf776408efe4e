// What the program makes of the units' analyses and frames: the analyses
// followed through their log lines, and the verdict on a run from the
// reports of its units.
#include "analysis_log.h"
#include "unit_report.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace plenar_host_program {
namespace {

analysis_tally Tally(const std::vector<const char*>& lines)
{
    analysis_log log;
    for (const char* line : lines)
        log.take(line);
    const auto byThread = log.byThread();
    // byThread().at() throws std::out_of_range when this thread has no entry, so a log that kept
    // no entry at all yields a zero tally; every line was taken on this thread, so its entry is
    // the only one looked up.
    return byThread.empty() ? analysis_tally{} : byThread.at(std::this_thread::get_id());
}

TEST(AnalysisLog, FollowsEachAnalysisThroughItsLines)
{
    // The cases pin down the counting rules. Each "exec:" starts an analysis; a "done: …
    // (ensemble)" marks it as having results, and the "RaskensCount" line after it reads them.
    // Repeated failures within one analysis count once, by the first failing name. A "fail:" after
    // a finished analysis counts as a new one: the flush case gives analysed 2. Lines whose names
    // do not start an analysis count for nothing.
    const struct {
        const char* what;
        std::vector<const char*> lines;
        std::uint64_t analysed, failed, with_results;
        std::map<std::string, std::uint64_t> failed_by;
    } cases[] = {
        {"found something, read it",
         {"exec: RaskprincProcess", "done: RaskprincProcess (ensemble)", "done: RaskensCount (ts:1, count:2)"}, 1, 0, 1, {}},
        {"found nothing", {"exec: RaskprincProcess", "done: RaskprincProcess"}, 1, 0, 0, {}},
        {"processing failed", {"exec: RaskprincProcess", "fail: RaskprincProcess (refused)"}, 1, 1, 0, {{"RaskprincProcess", 1}}},
        {"two results not fetched count once",
         {"exec: RaskprincProcess", "done: RaskprincProcess (ensemble)", "fail: RaskresFetchinfo (x)",
          "fail: RaskresFetchinfo (x)"},
         1, 1, 0, {{"RaskresFetchinfo", 1}}},
        {"a failure belongs to its own analysis",
         {"exec: RaskprincProcess", "done: RaskprincProcess (ensemble)", "fail: RaskensGet (x)", "exec: RaskprincProcess",
          "done: RaskprincProcess (ensemble)", "exec: RaskprincProcess", "done: RaskprincProcess"},
         3, 1, 1, {{"RaskensGet", 1}}},
        {"a flush logs no start",
         {"exec: RaskprincProcess", "done: RaskprincProcess", "fail: RaskprincProcess (flush)"}, 2, 1, 0,
         {{"RaskprincProcess", 1}}},
        {"other lines are not analyses", {"fail: pop task", "done: RaskensCount (ts:1, count:0)"}, 0, 0, 0, {}},
    };
    // Each expectation carries the case's text, so a failure names the case that broke.
    for (const auto& c : cases) {
        const analysis_tally t = Tally(c.lines);
        EXPECT_EQ(t.analysed, c.analysed) << c.what;
        EXPECT_EQ(t.failed, c.failed) << c.what;
        EXPECT_EQ(t.with_results, c.with_results) << c.what;
        EXPECT_EQ(t.failed_by, c.failed_by) << c.what;
    }
}

// Each thread's analyses are its own: lines of two workers interleave.
TEST(AnalysisLog, KeepsEachThreadsAnalysesApart)
{
    analysis_log log;
    log.take("exec: RaskprincProcess");
    // The other thread's exec and fail fall between this thread's exec and done. join() fixes that
    // order, so the test shows a failure on one thread does not touch the open analysis of
    // another.
    std::thread other([&] {
        log.take("exec: RaskprincProcess");
        log.take("fail: RaskprincProcess (x)");
    });
    other.join();
    log.take("done: RaskprincProcess (ensemble)");
    const auto byThread = log.byThread();
    // There is one entry per thread that logged an analysis: this one and `other`.
    ASSERT_EQ(byThread.size(), 2u);
    const analysis_tally& mine = byThread.at(std::this_thread::get_id());
    EXPECT_EQ(mine.analysed, 1u);
    EXPECT_EQ(mine.failed, 0u);
    EXPECT_EQ(mine.with_results, 1u);
}

// Unbuilt frames are also counted as refused, and delivered is offered minus unbuilt, so unbuilt
// must not exceed offered. Report(200, 5, …) delivers 195. Failures are attributed to a single
// name per side so the expected texts can quote it.
unit_report Report(std::uint64_t offered, std::uint64_t unbuilt, std::uint64_t analysed, std::uint64_t failed,
                   std::uint64_t withResults)
{
    unit_report r;
    r.unit = "cam";
    r.frames.offered = offered;
    r.frames.unbuilt = unbuilt;
    r.frames.refused = unbuilt;
    r.frames.delivered = offered - unbuilt;
    if (unbuilt > 0)
        r.unbuilt_by["allocBuffer"] = unbuilt;
    r.analyses.analysed = analysed;
    r.analyses.failed = failed;
    r.analyses.with_results = withResults;
    if (failed > 0)
        r.analyses.failed_by["RaskprincProcess"] = failed;
    return r;
}

TEST(UnitReport, NothingWorkingFailsTheRunAndLesserFailuresWarn)
{
    // An error is given when no frame was delivered, or when analyses failed and none gave a
    // result. "nothing seen" has no results but no failures, so it passes. 161 of 200 failed with
    // no results is still an error. With results present, any failure is only a warning. The
    // analyses' "of" figure is the analysed count (195 in the last case), not the frames offered.
    const struct {
        const char* what;
        unit_report report;
        const char* error;
        const char* warning;
    } cases[] = {
        {"all well", Report(200, 0, 200, 0, 150), "", ""},
        {"nothing seen, nothing failed", Report(200, 0, 200, 0, 0), "", ""},
        {"not a frame built", Report(200, 200, 0, 0, 0),
         "unit \"cam\": no frame could be delivered: 200 of 200 frames could not be built (allocBuffer 200)", ""},
        {"every analysis failed", Report(200, 0, 200, 200, 0),
         "unit \"cam\": no analysis gave a result: 200 of 200 analyses failed (RaskprincProcess 200)", ""},
        {"no analysis gave a result", Report(200, 0, 200, 161, 0),
         "unit \"cam\": no analysis gave a result: 161 of 200 analyses failed (RaskprincProcess 161)", ""},
        {"some analyses failed", Report(200, 0, 200, 12, 100), "",
         "unit \"cam\": 0 of 200 frames could not be built, 12 of 200 analyses failed (RaskprincProcess 12)"},
        {"some frames not built", Report(200, 5, 195, 0, 100), "",
         "unit \"cam\": 5 of 200 frames could not be built, 0 of 195 analyses failed (allocBuffer 5)"},
    };
    for (const auto& c : cases) {
        const report_verdict v = Judge({c.report});
        EXPECT_EQ(v.error, c.error) << c.what;
        EXPECT_EQ(v.warning, c.warning) << c.what;
    }
}

TEST(UnitReport, ReportsGoToUnitsByTheThreadsThatAskedForTheirVideo)
{
    // Unit "quiet" gets no channel report below, so it gets no unit report.
    plenar_host::pipeline_description d;
    d.units = {{"a", "b", "", "t", "{}", 1}, {"quiet", "b", "", "t", "{}", 2}, {"c", "b", "", "t", "{}", 3}};
    const std::thread::id main = std::this_thread::get_id();
    std::thread::id worker;
    // The worker thread has ended, so its id is used only as a second key distinct from main.
    std::thread([&] { worker = std::this_thread::get_id(); }).join();
    plenar_host::media_channel_report ca{"a", {}, {{"setupLuma", 2}}, {main}};
    ca.counters.offered = 10;
    ca.counters.delivered = 8;
    ca.counters.unbuilt = 2;
    plenar_host::media_channel_report cc{"c", {}, {}, {worker}};
    analysis_tally onMain;
    onMain.analysed = 8;
    onMain.failed = 1;
    onMain.failed_by["RaskensGet"] = 1;
    analysis_tally onWorker;
    onWorker.analysed = 4;
    // Channel reports are passed c-first; tallies reach units through the thread ids each channel
    // lists: main's tally goes to "a", the worker's to "c".
    const auto reports = UnitReports(d, {cc, ca}, {{main, onMain}, {worker, onWorker}});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].unit, "a"); // description order
    EXPECT_EQ(reports[0].analyses.analysed, 8u);
    // failed() adds the analysis failures (1) to the unbuilt frames (2). failures() merges the two
    // maps by name.
    EXPECT_EQ(reports[0].failed(), 3u);
    EXPECT_EQ(reports[0].failures(), (std::map<std::string, std::uint64_t>{{"RaskensGet", 1}, {"setupLuma", 2}}));
    EXPECT_EQ(reports[1].unit, "c");
    EXPECT_EQ(reports[1].analyses.analysed, 4u);

    json_line line;
    WriteUnitReports(line, reports);
    // Unit "c" set no frame counters, so offered and delivered appear as 0 and failures as an
    // empty object.
    EXPECT_EQ(line.finish(),
              R"({"units":[{"unit":"a","offered":10,"delivered":8,"analysed":8,"failed":3,)"
              R"("failures":{"RaskensGet":1,"setupLuma":2}},)"
              R"({"unit":"c","offered":0,"delivered":0,"analysed":4,"failed":0,"failures":{}}]})");
}

} // namespace
} // namespace plenar_host_program
