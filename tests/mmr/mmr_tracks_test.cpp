// What a make/model unit publishes for each track report: reports it cannot
// or need not analyse pass unchanged (with the step's log line, if any);
// analysed reports gain an "MMR/TRACK" blob.
#include "mmr_plugin_kit.h"

#include "rask/rask_control.h"

#include <gtest/gtest.h>

namespace mmr_testing {
namespace {

using MmrTracks = MmrPluginTest;

// One input that the unit must pass on as the very report it got, together with the single
// per-track log line it should leave.
struct unchanged_case {
    const char* name;
    report_options options;
    int level;           // of the one line of function "doDataWork2"; 0: no line
    const char* message; // how that line begins
};

// The lines the per-track work wrote.
std::vector<plenar_testing::log_line> WorkLines(const plenar_testing::log_capture& log)
{
    // Keeps only lines from doDataWork2, so lines from startup or the host do not upset the
    // one-line checks.
    std::vector<plenar_testing::log_line> lines;
    for (const auto& line : log.lines()) {
        if (line.function == "doDataWork2")
            lines.push_back(line);
    }
    return lines;
}

TEST_F(MmrTracks, ReportsThatCannotBeAnalysedPassUnchanged)
{
    // Each case changes the defaults in one way. PlateAt(600, 470) reaches x 699 and y 491, beyond
    // the 640 by 480 frame. observedAt 999 puts the plate one tick before the frame's ts of 1000.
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
    // One unit serves every case, so n counts reports across cases, and the log is cleared for
    // each case to isolate its line.
    start();
    std::size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const blob_ptr report = Report(c.options);
        ASSERT_TRUE(feed(report.get(), ++n)) << log.dump();
        // Pointer equality shows the unit forwarded the same blob rather than a rebuilt list.
        EXPECT_EQ(received().back().get(), report.get()) << "passed on unchanged";
        const auto lines = WorkLines(log);
        // Level 0 marks a case with no work line at all, such as the start report with stat 1.
        if (c.level == 0) {
            EXPECT_TRUE(lines.empty()) << log.dump();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << log.dump();
        EXPECT_EQ(lines[0].level, c.level);
        // rfind from position 0 can only match at the start, so this checks that the message
        // begins with the expected text.
        EXPECT_EQ(lines[0].message.rfind(c.message, 0), 0u) << lines[0].message;
    }
}

TEST_F(MmrTracks, WithoutARecogniserEveryFinalTrackPassesUnchanged)
{
    // Faults are cleared right after start, so only calls made while starting see the injected
    // MmrOpen failure; the final report is then passed on, with one analyse failure logged.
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

namespace mmr_testing {
namespace {

using MmrReadings = MmrPluginTest;

// A scripted reading paired with what MmrResult should read back; absent parts come back as empty
// text with confidence -1.
struct reading_case {
    const char* name;
    vehicle_reading reading;
    mmr_result expected; // ts and ref are the frame's
};

TEST_F(MmrReadings, AFinalTrackGainsWhatWasRecognised)
{
    // The Volvo case scripts a model at 0.3 and expects it dropped just like an unread one, while
    // the make read at 0.7 is kept.
    const reading_case cases[] = {
        {"all three",
         {"Skoda", 0.9f, "Octavia", 0.8f, "car", 0.95f},
         {"Skoda", "Octavia", "car", 0.9f, 0.8f, 0.95f, 0, ""}},
        {"no model",
         {"Skoda", 0.9f, nullptr, 0, "car", 0.8f},
         {"Skoda", "", "car", 0.9f, -1.0f, 0.8f, 0, ""}},
        {"a model read below the threshold",
         {"Volvo", 0.7f, "V60", 0.3f, nullptr, 0},
         {"Volvo", "", "", 0.7f, -1.0f, -1.0f, 0, ""}},
        {"only the class",
         {nullptr, 0, nullptr, 0, "truck", 0.6f},
         {"", "", "truck", -1.0f, -1.0f, 0.6f, 0, ""}},
    };
    start();
    std::uint64_t ts = 1000;
    std::size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case moves 40000 on, so the cases' scripted readings sit at different times; listTs
        // of ts + 7 separates the list stamp from the frame stamp.
        ts += 40000;
        const report_options options{.ts = ts, .listTs = ts + 7};
        const blob_ptr report = Report(options);
        Script(report.get(), options, c.reading);
        ASSERT_TRUE(feed(report.get(), ++n)) << log.dump();

        // An analysed report comes out as a new list holding the input's blobs plus the result.
        // The list carries the input list's stamp, and the result carries the frame's time and
        // reference.
        Tarvo::blob_like* out = received().back().get();
        EXPECT_NE(out, report.get()) << "a new list";
        EXPECT_EQ(out->getTs(), ts + 7) << "stamped like the input list";
        EXPECT_EQ(Formats(out), (std::vector<std::string>{"ANPR/TRACK", "FRAME/GREY", "MMR/TRACK"}));
        const auto result = MmrResult(out);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->make, c.expected.make);
        EXPECT_EQ(result->model, c.expected.model);
        EXPECT_EQ(result->vehicleClass, c.expected.vehicleClass);
        EXPECT_FLOAT_EQ(result->makeConfidence, c.expected.makeConfidence);
        EXPECT_FLOAT_EQ(result->modelConfidence, c.expected.modelConfidence);
        EXPECT_FLOAT_EQ(result->classConfidence, c.expected.classConfidence);
        EXPECT_EQ(result->ts, ts) << "the frame's time";
        EXPECT_EQ(result->ref, "cam-1") << "the frame's reference";
    }
    // The log is not cleared between cases, so this finds the line of the last, class-only case,
    // with the absent make and model written as null.
    EXPECT_TRUE(log.has(4, "doDataWork2",
                        "done: make:((null), 0.000000), model:((null), 0.000000), class:(truck, 0.600000)"))
        << log.dump();
}

TEST_F(MmrReadings, EachVehicleOfAFrameReadsAsItself)
{
    start();
    // Both reports share one frame and one time stamp; only the plate position, x 60 or 460,
    // separates the two scripted readings.
    const report_options left{.ts = 5000, .plate = PlateAt(60, 380)};
    const report_options right{.ts = 5000, .plate = PlateAt(460, 380)};
    const blob_ptr frame = Frame(left);
    // Two tracks of one frame, as an ANPR unit reports two vehicles.
    const blob_ptr first = Report(left, frame);
    Script(first.get(), left, {"Audi", 0.9f, "A4", 0.9f, "car", 0.9f});
    const blob_ptr second = Report(right, frame);
    Script(second.get(), right, {"MAN", 0.9f, "TGX", 0.9f, "truck", 0.9f});
    ASSERT_TRUE(feed(first.get(), 1));
    ASSERT_TRUE(feed(second.get(), 2));
    // received keeps arrival order, so index 0 is the first report fed.
    EXPECT_EQ(MmrResult(received()[0].get())->make, "Audi");
    EXPECT_EQ(MmrResult(received()[1].get())->make, "MAN");
}

TEST_F(MmrReadings, NothingIsLeftLiveAfterwards)
{
    const std::int64_t images = RaskControlLiveImages();
    const std::int64_t objects = RaskControlLiveObjects(nullptr);
    {
        start();
        const report_options options{};
        const blob_ptr report = Report(options);
        Script(report.get(), options, {"Skoda", 0.9f, "Fabia", 0.9f, "car", 0.9f});
        ASSERT_TRUE(feed(report.get(), 1));
        ASSERT_TRUE(MmrResult(received().back().get()).has_value());
    }
    // unit is set to null so the fixture's destructor skips it; clearing the recorder drops the
    // references it kept.
    unit->shutdown();
    unit->destroy();
    unit = nullptr;
    recorder.clear();
    EXPECT_EQ(RaskControlLiveImages(), images);
    EXPECT_EQ(RaskControlLiveObjects(nullptr), objects);
    EXPECT_EQ(RaskControlSightedImages(), 0);
}

} // namespace
} // namespace mmr_testing
