// What a make/model unit publishes for each track report: reports it cannot
// or need not analyse pass unchanged (with the step's log line, if any);
// analysed reports gain an "MMR/TRACK" blob.
#include "mmr_plugin_kit.h"

#include "rask/rask_control.h"

#include <gtest/gtest.h>

namespace mmr_testing {
namespace {

using MmrTracks = MmrPluginTest;

struct unchanged_case {
    const char* name;
    report_options options;
    int level;           // of the one line of function "doDataWork2"; 0: no line
    const char* message; // how that line begins
};

// The lines the per-track work wrote.
std::vector<plenar_testing::log_line> WorkLines(const plenar_testing::log_capture& log)
{
    std::vector<plenar_testing::log_line> lines;
    for (const auto& line : log.lines()) {
        if (line.function == "doDataWork2")
            lines.push_back(line);
    }
    return lines;
}

TEST_F(MmrTracks, ReportsThatCannotBeAnalysedPassUnchanged)
{
    const unchanged_case cases[] = {
        {"start report", {.stat = 1}, 0, ""},
        {"no frame", {.frame = false}, 2, "fail: BlobListFindLast (kBLOB_FRAME)"},
        {"no track", {.track = false}, 2, "fail: BlobListFindLast (kBLOB_ANPR_TRACK)"},
        {"neither", {.track = false, .frame = false}, 2, "fail: BlobListFindLast (kBLOB_ANPR_TRACK, kBLOB_FRAME)"},
        {"no luma plane", {.bgr = true}, 1, "fail: kS_UNSUPPORTED (planar_y_video_frame_reader_like)"},
        {"no plate at the frame's time", {.observedAt = 999}, 1, "fail: anpr_track_reader_like::getQuad"},
        {"plate outside the frame", {.plate = PlateAt(600, 470)}, 1, "fail: RaskVehicleRectFromPlate"},
        {"nothing recognised", {}, 4, "done: make:((null), "},
    };
    start();
    std::size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const blob_ptr report = Report(c.options);
        ASSERT_TRUE(feed(report.get(), ++n)) << log.dump();
        EXPECT_EQ(received().back().get(), report.get()) << "passed on unchanged";
        const auto lines = WorkLines(log);
        if (c.level == 0) {
            EXPECT_TRUE(lines.empty()) << log.dump();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << log.dump();
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(lines[0].message.rfind(c.message, 0), 0u) << lines[0].message;
    }
}

TEST_F(MmrTracks, WithoutARecogniserEveryFinalTrackPassesUnchanged)
{
    RaskControlFail("MmrOpen", 0, 1);
    start();
    RaskControlClearFaults();
    const blob_ptr report = Report();
    ASSERT_TRUE(feed(report.get(), 1)) << log.dump();
    EXPECT_EQ(received().back().get(), report.get());
    EXPECT_EQ(log.countContaining("fail: RaskMMRanalyze ("), 1u) << log.dump();
}

} // namespace
} // namespace mmr_testing
