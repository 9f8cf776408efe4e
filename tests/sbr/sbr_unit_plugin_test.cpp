// The seat-belt unit through the real deliverable: creation, the reports it
// passes on unchanged and why, its setups and its statistics. The cases that
// need seats from the recogniser are in sbr_seats_plugin_test.cpp.
#include "sbr_plugin_kit.h"

#include "rask/rask_control.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob.h"

#include <string>

namespace sbr_testing {
namespace {

// A plate well inside a 1280x720 frame, whose vehicle rectangle lies inside
// it too.
const Tarvo::quad2_i16 kPlate = Quad(600, 500, 679, 517);

class SbrUnit : public SbrPluginTest {
protected:
    // Clears injected faults, so a refused open in one test does not affect the next.
    ~SbrUnit() override { RaskControlClearFaults(); }
};

TEST_F(SbrUnit, RecogniserThatCannotBeOpenedGivesNoUnit)
{
    const auto before = RaskControlLiveObjects("sbr");
    // Injects a fault into the recogniser's open call, so creating the unit fails.
    RaskControlFail("SbrOpen", 0, 1);
    EXPECT_FALSE(create()) << log.dump();
    EXPECT_TRUE(log.has(1, "sbr_detector", "fail: SbrOpen (SbrOpen: refused (injected fault))")) << log.dump();
    EXPECT_TRUE(log.has(1, "Unit__Create", "fail: name:sbr-1")) << log.dump();
    // An unchanged count of live recogniser objects shows that the refused creation leaves none
    // behind.
    EXPECT_EQ(RaskControlLiveObjects("sbr"), before);
}

TEST_F(SbrUnit, RejectedTextGivesNoUnit)
{
    // The three texts are malformed JSON, a text without limits, and a min-conf of 101.
    for (const char* text : {"{", R"({"engines": []})", R"({"engines": [], "limits": {"min-conf": 101}})"}) {
        // The log is cleared for each text, so the check sees only this text's line.
        log.clear();
        EXPECT_FALSE(create(text)) << text;
        EXPECT_TRUE(log.has(1, "Unit__Create", "fail: Json__UnpackConf")) << log.dump();
    }
}

TEST_F(SbrUnit, OwnsOneRecogniserUntilDestroyed)
{
    const auto before = RaskControlLiveObjects("sbr");
    start();
    // Exactly one recogniser exists while the unit is alive, and it is gone after destroy.
    EXPECT_EQ(RaskControlLiveObjects("sbr"), before + 1);
    stopAndDestroy();
    EXPECT_TRUE(log.has(4, "~sbr_unit", "done")) << log.dump();
    EXPECT_EQ(RaskControlLiveObjects("sbr"), before);
}

// Reports the unit need not or cannot analyse are passed on as they came,
// each with its line (or none).
struct pass_case {
    const char* name;
    track_spec spec;
    // A nonzero level names the log level of the line that doDataWork2 must have written.
    int level;                // 0: no line from doDataWork2
    const char* message;
};

track_spec Spec(int direction, std::uint8_t stat, bool hasQuad = true)
{
    track_spec spec;
    spec.direction = direction;
    spec.stat = stat;
    spec.hasQuad = hasQuad;
    // Every case uses kPlate, whose vehicle rectangle fits in the frame, so only the direction,
    // the report state or a missing plate decides whether the unit passes the track on.
    spec.quad = kPlate;
    return spec;
}

class SbrUnitPassesOn : public SbrUnit, public ::testing::WithParamInterface<pass_case> {};

TEST_P(SbrUnitPassesOn, TheInputListUnchanged)
{
    const pass_case& c = GetParam();
    start();
    const blob_ptr frame = MakeFrame(c.spec.ts);
    const blob_ptr track = MakeTrack(c.spec);
    const blob_ptr list = MakeList(track.get(), frame.get());
    const blob_ptr out = offer(list.get());
    ASSERT_TRUE(out) << log.dump();
    // Comparing pointers shows the unit hands on the very list it was offered, not a copy.
    EXPECT_EQ(out.get(), list.get());
    if (c.level == 0) {
        // For level 0 the case passes only if doDataWork2 wrote no line at all.
        for (const auto& line : log.lines())
            EXPECT_NE(line.function, "doDataWork2") << line.message;
    } else
        EXPECT_TRUE(log.has(c.level, "doDataWork2", c.message)) << log.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SbrUnitPassesOn,
    ::testing::Values(pass_case{"moving_up", Spec(12, 5), 4, "fail: kS_UNSUPPORTED (dir:12)"},
                      pass_case{"not_moving", Spec(1, 4), 4, "fail: kS_UNSUPPORTED (dir:1)"},
                      pass_case{"start_report", Spec(11, 1), 0, ""},
                      pass_case{"no_plate_at_the_frame", Spec(11, 7, false), 1, "fail: anpr_track_reader_like::getQuad"},
                      pass_case{"no_windscreen", Spec(11, 5), 1, "fail: sbr_detector::analyze"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SbrUnit, ListWithoutATrackOrAFrameIsPassedOn)
{
    start();
    const blob_ptr frame = MakeFrame(1000);
    const blob_ptr track = MakeTrack(Spec(11, 5));
    const blob_ptr noFrame = MakeList(track.get(), nullptr);
    const blob_ptr noTrack = MakeList(nullptr, frame.get());
    const blob_ptr empty = MakeList(nullptr, nullptr);
    // Each of the three lists comes back as the same object, and each leaves a line naming the
    // blob kinds it lacked.
    EXPECT_EQ(offer(noFrame.get()).get(), noFrame.get());
    EXPECT_EQ(offer(noTrack.get()).get(), noTrack.get());
    EXPECT_EQ(offer(empty.get()).get(), empty.get());
    EXPECT_TRUE(log.has(2, "doDataWork2", "fail: BlobListFindLast (kBLOB_FRAME)")) << log.dump();
    EXPECT_TRUE(log.has(2, "doDataWork2", "fail: BlobListFindLast (kBLOB_ANPR_TRACK)")) << log.dump();
    EXPECT_TRUE(log.has(2, "doDataWork2", "fail: BlobListFindLast (kBLOB_ANPR_TRACK, kBLOB_FRAME)")) << log.dump();
}

TEST_F(SbrUnit, NoWindscreenIsLoggedAtDebugLevel)
{
    start();
    ASSERT_TRUE(offerTrack(Spec(11, 5))) << log.dump();
    // With no script loaded, the unscripted frame reaches the recogniser and is refused there, a
    // refusal logged only at level 4.
    EXPECT_TRUE(log.has(4, "analyzeSbrImage", "fail: RaskSBRanalyze (windshield is not detected)")) << log.dump();
}

// The frame is shared with every other consumer of the track and still
// referenced by the producer's list: equalising the vehicle region must not
// write into it.
TEST_F(SbrUnit, EqualisationLeavesTheSharedFrameAlone)
{
    start(SbrConf(50, R"({"clahe": {"clip-limit": 4, "grid-size": [4, 4]}})"));
    const blob_ptr frame = MakeFrame(1000);
    const std::vector<std::uint8_t> before = LumaOf(frame.get());
    ASSERT_TRUE(offerTrack(Spec(11, 5), frame.get())) << log.dump();
    // Equalisation succeeds here (no RaskCLAHE failure) and analysis still runs, yet the frame's
    // pixels must match the earlier copy.
    EXPECT_EQ(log.countContaining("RaskCLAHE"), 0u) << log.dump();
    EXPECT_TRUE(log.has(4, "analyzeSbrImage", "fail: RaskSBRanalyze (windshield is not detected)")) << log.dump();
    EXPECT_TRUE(LumaOf(frame.get()) == before) << "the unit wrote into the shared frame";
}

TEST_F(SbrUnit, FailedEqualisationPassesTheTrackOnUnchanged)
{
    // The library refuses a clip limit that is not positive.
    start(SbrConf(50, R"({"clahe": {"clip-limit": 0}})"));
    const blob_ptr frame = MakeFrame(1000);
    const std::vector<std::uint8_t> before = LumaOf(frame.get());
    const blob_ptr track = MakeTrack(Spec(11, 5));
    const blob_ptr list = MakeList(track.get(), frame.get());
    EXPECT_EQ(offer(list.get()).get(), list.get());
    bool logged = false;
    for (const auto& line : log.lines())
        logged = logged || (line.level == 1 && line.function == "createSbrImage" &&
                            line.message.rfind("fail: RaskCLAHE (", 0) == 0);
    EXPECT_TRUE(logged) << log.dump();
    EXPECT_TRUE(log.has(1, "doDataWork2", "fail: sbr_detector::analyze")) << log.dump();
    // A failed equalisation stops the work before the recogniser is called at all.
    EXPECT_EQ(log.countContaining("RaskSBRanalyze"), 0u);
    EXPECT_TRUE(LumaOf(frame.get()) == before);
}

TEST_F(SbrUnit, SetupReplacesTheConfigurationOrRejectsTheText)
{
    start();
    EXPECT_EQ(setup(SbrConf(90)), Tarvo::kS_OK);
    // The answer comes first, then the line.
    EXPECT_TRUE(waitLog(4, "doSetupWork", "done")) << log.dump();
    EXPECT_EQ(setup(SbrConf(120)), Tarvo::kS_INVALID_PARAMS);
    EXPECT_TRUE(log.has(2, "doSetupWork", "[sbr-1] fail: Json__UnpackConf")) << log.dump();
    EXPECT_EQ(setup("not json"), Tarvo::kS_INVALID_PARAMS);
    // Both rejected texts, out-of-range and not JSON, leave the same line, making two in all.
    EXPECT_EQ(log.count(2, "doSetupWork", "[sbr-1] fail: Json__UnpackConf"), 2u);
    EXPECT_EQ(log.countContaining("take effect at creation only"), 0u) << log.dump();
}

// Devices and contrast are fixed at creation: a setup changing them is
// accepted, but says that the change does not take effect, and the next
// track is analysed as before.
TEST_F(SbrUnit, SetupDoesNotChangeDevicesOrContrast)
{
    start();
    const auto liveRecognisers = RaskControlLiveObjects("sbr");
    const std::string gpu = R"([{"dev-type": "NVIDIA-GPU", "dev-order": 0, "caps-count": 1, "flags": []}])";
    const std::string refusedClip = R"({"clahe": {"clip-limit": 0}})";

    // A setup that changes the engines is accepted with a warning, and no new recogniser is
    // opened.
    EXPECT_EQ(setup(SbrConf(50, "", gpu)), Tarvo::kS_OK);
    EXPECT_TRUE(log.has(2, "doSetupWork", "[sbr-1] warn: engines take effect at creation only (kept as created)"))
        << log.dump();
    EXPECT_EQ(setup(SbrConf(50, refusedClip)), Tarvo::kS_OK);
    EXPECT_TRUE(log.has(2, "doSetupWork", "[sbr-1] warn: contrast take effect at creation only (kept as created)"))
        << log.dump();
    EXPECT_EQ(setup(SbrConf(50, refusedClip, gpu)), Tarvo::kS_OK);
    EXPECT_TRUE(
        log.has(2, "doSetupWork", "[sbr-1] warn: engines, contrast take effect at creation only (kept as created)"))
        << log.dump();
    // The creation text again: nothing to say.
    log.clear();
    // SbrConf(70) keeps the creation's empty engines and its lack of contrast, so only the minimum
    // changes and nothing is warned about.
    EXPECT_EQ(setup(SbrConf(70)), Tarvo::kS_OK);
    EXPECT_EQ(log.countContaining("take effect at creation only"), 0u) << log.dump();

    EXPECT_EQ(setup(SbrConf(50, refusedClip)), Tarvo::kS_OK);
    ASSERT_TRUE(offerTrack(Spec(11, 5))) << log.dump();
    // The accepted setup asked for a clip limit of 0, which would make equalisation fail; no
    // RaskCLAHE line shows the unit still works without contrast, as it was created.
    EXPECT_EQ(log.countContaining("RaskCLAHE"), 0u) << "the contrast of the setup was applied\n" << log.dump();
    EXPECT_EQ(RaskControlLiveObjects("sbr"), liveRecognisers);
}

TEST_F(SbrUnit, StatisticsCountOfferedAndDroppedReports)
{
    ASSERT_TRUE(create()) << log.dump();
    linkAll();
    // Not started: the queue keeps the 8 newest of 9.
    const blob_ptr frame = MakeFrame(1000);
    // All nine lists share one frame; each gets its own track, with the same direction as the
    // moving_up case.
    for (int i = 0; i < 9; ++i) {
        const blob_ptr track = MakeTrack(Spec(12, 5));
        const blob_ptr list = MakeList(track.get(), frame.get());
        producer.emit(list.get());
    }
    EXPECT_EQ(log.count(2, "doDataAbort", "[sbr-1] done (queue overflow)"), 1u) << log.dump();
    // The queue statistics read [9,1]: 9 reports offered and 1 dropped.
    EXPECT_EQ(collect(), std::vector<std::string>{R"({"type":"sbr","name":"sbr-1","stat":{"queue":[9,1]}})"});
    unit->startup(&units);
    // Once started, the worker drains the 8 queued lists, and each is passed on with the same line
    // as the moving_up case.
    ASSERT_TRUE(recorder.waitCount(plenar_host::event_kind::track, 8, kWait)) << log.dump();
    EXPECT_EQ(log.count(4, "doDataWork2", "fail: kS_UNSUPPORTED (dir:12)"), 8u);
}

} // namespace
} // namespace sbr_testing
