// The seat-belt detector against the recognition library stand-in: the
// recogniser it opens and releases, the vehicle region it cuts out, the
// contrast equalisation it asks for (compared with OpenCV's own CLAHE) and
// the failures of each step. The frame it is given is never written.
#include "tarvo/support/sbr/sbr_detector.h"

#include "plenar_testing/log_capture.h"
#include "plenar_testing/quad.h"
#include "rask/rask_control.h"
#include "tarvo/errors.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Tarvo::Support::SbrBundle::detector_conf;
using Tarvo::Support::SbrBundle::sbr_detector;

// A luma plane with rows padded past the width, filled with a texture whose
// contrast CLAHE visibly changes.
struct plane {
    // The array describes `pixels` in place, so the vector must not be resized after construction
    // or the array would point at freed memory.
    plane(std::uint32_t w, std::uint32_t h, std::uint32_t s)
        : width(w), height(h), stride(s), pixels(static_cast<std::size_t>(s) * h)
    {
        // A fixed seed gives every run the same texture, so the pixel-exact OpenCV comparison is
        // repeatable.
        std::mt19937 random(7);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < stride; ++x)
                pixels[y * stride + x] = static_cast<std::uint8_t>(90 + (x * 3 + y) % 40 + random() % 12);
        // Sizes are rows first, then columns. Steps are bytes per row (the padded stride) and
        // bytes per element.
        const std::uint32_t sizes[2] = {height, width};
        const std::uint32_t steps[2] = {stride, 1};
        rask_arrparms_t parms{};
        EXPECT_EQ(RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW), 0);
        // The array's data is pixels.data(), which the view test relies on when it compares the
        // region's address against that buffer.
        EXPECT_EQ(RaskARRAYinit(&array, pixels.data(), &parms), 0);
    }

    std::uint32_t width, height, stride;
    std::vector<std::uint8_t> pixels;
    rask_Array_t array{};
};

// The bytes of a 2-D array, row by row.
cv::Mat Pixels(const rask_Array_t& a)
{
    // The row step is taken from the array, so padding past the width is skipped. clone() gives a
    // contiguous copy that no longer aliases the array's memory.
    cv::Mat m(static_cast<int>(a.parms.sizes[0]), static_cast<int>(a.parms.sizes[1]), CV_8UC1, a.data,
              a.parms.steps[0]);
    return m.clone();
}

using plenar_testing::Quad;

// Every detector here has min_conf 0.5 and no engines, so only the equalisation settings vary
// between tests.
detector_conf Conf(bool clahe, double clip = 2.0, std::uint32_t gw = 8, std::uint32_t gh = 8)
{
    detector_conf conf;
    conf.min_conf = 0.5;
    conf.clahe.enabled = clahe;
    conf.clahe.clip_limit = clip;
    conf.clahe.grid_w = gw;
    conf.clahe.grid_h = gh;
    return conf;
}

class SbrDetectorTest : public ::testing::Test {
protected:
    // Clears faults armed by RaskControlFail, so an injected failure cannot leak into the next
    // test.
    ~SbrDetectorTest() override { RaskControlClearFaults(); }

    plenar_testing::log_capture log;
    // 320 by 240 with a row stride of 336, so each row carries 16 padding bytes that a region copy
    // must not pick up.
    plane frame{320, 240, 336};
};

TEST_F(SbrDetectorTest, OpensOneRecogniserAndReleasesItWithTheDetector)
{
    // The "sbr" live-object count is compared before, during and after the detector's lifetime, to
    // show exactly one recogniser is opened and it is released again.
    const auto before = RaskControlLiveObjects("sbr");
    {
        sbr_detector detector(Conf(true, 2.5, 3, 4));
        EXPECT_NE(detector.recogniser(), nullptr);
        EXPECT_EQ(RaskControlLiveObjects("sbr"), before + 1);
        EXPECT_TRUE(RaskControlModuleLoaded("sbr"));
        // Level 4 is the debug level, the one at which Json__UnpackConf's "done" line appears,
        // while level 1 is the error level.
        EXPECT_TRUE(log.has(4, "sbr_detector", "done: SbrOpen")) << log.dump();
        EXPECT_DOUBLE_EQ(detector.clipLimit(), 2.5);
        EXPECT_EQ(detector.gridW(), 3u);
        EXPECT_EQ(detector.gridH(), 4u);
        EXPECT_TRUE(detector.claheEnabled());
    }
    EXPECT_EQ(RaskControlLiveObjects("sbr"), before);
}

TEST_F(SbrDetectorTest, RecogniserThatCannotBeOpenedIsAnInternalError)
{
    const auto before = RaskControlLiveObjects("sbr");
    // Arms an injected failure of SbrOpen, which makes the constructor throw instead of yielding a
    // detector without a recogniser.
    RaskControlFail("SbrOpen", 0, 1);
    EXPECT_THROW(sbr_detector detector(Conf(false)), Tarvo::internal_error);
    EXPECT_TRUE(log.has(1, "sbr_detector", "fail: SbrOpen (SbrOpen: refused (injected fault))")) << log.dump();
    // The failed open leaves no recogniser object behind.
    EXPECT_EQ(RaskControlLiveObjects("sbr"), before);
}

TEST_F(SbrDetectorTest, RefusedDeviceRecordIsNamedInTheLine)
{
    detector_conf conf = Conf(false);
    rask_dnnconf_t device{};
    device.dev_type = 6; // no such device
    device.caps_count = 1;
    device.fp16 = device.int8 = 3;
    device.enabled = 1;
    conf.engines.push_back(device);
    EXPECT_THROW(sbr_detector detector(conf), Tarvo::internal_error);
    // The refused record is named by its index in conf.engines (0) and its type value.
    EXPECT_TRUE(log.has(1, "sbr_detector", "fail: SbrOpen (SbrOpen: device 0: unknown device type 6)")) << log.dump();
}

TEST_F(SbrDetectorTest, PlateOutsideTheFrameGivesNoVehicle)
{
    sbr_detector detector(Conf(false));
    rask_sbr_seat_t left{}, right{};
    // The plate reaches x = 400 on a 320-wide frame, so no vehicle rectangle can be made and
    // analyze answers false.
    EXPECT_FALSE(detector.analyze(frame.array, Quad(300, 200, 400, 220), left, right));
    EXPECT_TRUE(log.has(1, "createSbrRect", "fail: RaskVehicleRectFromPlate")) << log.dump();
}

TEST_F(SbrDetectorTest, VehicleRectangleComesFromThePlateCorners)
{
    sbr_detector detector(Conf(false));
    // A tilted plate: its rectangle spans the outermost corners.
    Tarvo::quad2_i16 plate{};
    // The corners are not axis-aligned. The expected rectangle takes the smallest x (138),
    // smallest y (180), largest x (182) and largest y (191) of the four points.
    plate.points[0] = {140, 182};
    plate.points[1] = {180, 180};
    plate.points[2] = {182, 190};
    plate.points[3] = {138, 191};
    rask_rect got{};
    ASSERT_TRUE(detector.createSbrRect(got, plate, 320, 240));
    const rask_rect plateRect{138, 180, 182, 191};
    const rask_size size{320, 240};
    rask_rect want{};
    // The expected vehicle rectangle comes from the library itself with the same frame size, so
    // the test checks only that the detector built the plate rectangle correctly.
    ASSERT_EQ(RaskVehicleRectFromPlate(&want, &plateRect, 0, 0, &size), 0);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

TEST_F(SbrDetectorTest, WithoutEqualisationTheRegionIsAViewOfTheFrame)
{
    sbr_detector detector(Conf(false));
    // Right and bottom are inclusive: 199-40+1 gives 160 columns and 149-30+1 gives 120 rows.
    const rask_rect region{40, 30, 199, 149};
    rask_Array_t out{};
    ASSERT_TRUE(detector.createSbrImage(out, frame.array, region));
    // Without CLAHE no copy is made. The region starts 30 rows of 336 bytes plus 40 columns into
    // the frame, at offset 10120.
    EXPECT_EQ(out.data, frame.pixels.data() + 30 * frame.stride + 40);
    EXPECT_EQ(out.parms.sizes[0], 120u);
    EXPECT_EQ(out.parms.sizes[1], 160u);
}

struct clahe_case {
    double clip;
    std::uint32_t gw, gh;
};

// Combines the fixture's log capture and frame with one clahe_case per instantiation.
class SbrDetectorClaheTest : public SbrDetectorTest, public ::testing::WithParamInterface<clahe_case> {};

TEST_P(SbrDetectorClaheTest, EqualisesACopyAsOpenCvDoesAndLeavesTheFrameAlone)
{
    const clahe_case c = GetParam();
    sbr_detector detector(Conf(true, c.clip, c.gw, c.gh));
    // Snapshot taken before the call so a write to the shared frame, padding included, can be
    // detected.
    const std::vector<std::uint8_t> before = frame.pixels;
    const rask_rect region{40, 30, 199, 149};

    rask_Array_t out{};
    ASSERT_TRUE(detector.createSbrImage(out, frame.array, region)) << log.dump();

    // Not the frame's memory: a buffer of the detector's.
    const auto* first = frame.pixels.data();
    const auto* last = first + frame.pixels.size();
    // The equalised region must lie outside the frame's buffer, or equalising would have
    // overwritten the caller's frame.
    EXPECT_FALSE(out.data >= first && out.data < last);
    EXPECT_EQ(frame.pixels, before) << "the shared frame was written";

    cv::Mat source(static_cast<int>(frame.height), static_cast<int>(frame.width), CV_8UC1, frame.pixels.data(),
                   frame.stride);
    // The same 160 by 120 area as `region`. clone() makes it contiguous, like the detector's own
    // buffer.
    const cv::Mat roi = source(cv::Rect(40, 30, 160, 120)).clone();
    cv::Mat expected;
    // OpenCV receives the same clip limit and tile counts, across then down, so its output is the
    // exact reference.
    cv::createCLAHE(c.clip, cv::Size(static_cast<int>(c.gw), static_cast<int>(c.gh)))->apply(roi, expected);
    const cv::Mat got = Pixels(out);
    ASSERT_EQ(got.size(), expected.size());
    // An infinity norm of zero means every pixel matches.
    EXPECT_EQ(cv::norm(got, expected, cv::NORM_INF), 0.0);
    // Guards against a pass in which both sides simply returned the unequalised region.
    EXPECT_GT(cv::norm(got, roi, cv::NORM_INF), 0.0) << "nothing was equalised";
}

INSTANTIATE_TEST_SUITE_P(Settings, SbrDetectorClaheTest,
                         ::testing::Values(clahe_case{2.0, 8, 8}, clahe_case{10.0, 4, 2}, clahe_case{1.5, 1, 3}));

TEST_F(SbrDetectorTest, FailedEqualisationEndsTheAnalysis)
{
    // A clip limit that is not positive is refused by the library.
    sbr_detector detector(Conf(true, 0.0));
    const std::vector<std::uint8_t> before = frame.pixels;
    rask_sbr_seat_t left{}, right{};
    EXPECT_FALSE(detector.analyze(frame.array, Quad(140, 180, 180, 190), left, right));
    // Only the prefix of the message is matched, because the text inside the parentheses comes
    // from the library.
    bool logged = false;
    for (const auto& line : log.lines())
        logged = logged || (line.level == 1 && line.function == "createSbrImage" &&
                            line.message.rfind("fail: RaskCLAHE (", 0) == 0);
    EXPECT_TRUE(logged) << log.dump();
    // No line mentions RaskSBRanalyze, showing the analysis stopped before the recogniser was
    // asked.
    EXPECT_EQ(log.countContaining("RaskSBRanalyze"), 0u);
    EXPECT_EQ(frame.pixels, before);
}

TEST_F(SbrDetectorTest, RegionWithoutAWindscreen)
{
    sbr_detector detector(Conf(false));
    rask_sbr_seat_t left{}, right{};
    // A sentinel status, so the check below can tell whether analyze wrote the seats.
    left.status = 9;
    EXPECT_FALSE(detector.analyze(frame.array, Quad(140, 180, 180, 190), left, right));
    // A missing windscreen is logged at the debug level (4), not as an error, although analyze
    // still answers false.
    EXPECT_TRUE(log.has(4, "analyzeSbrImage", "fail: RaskSBRanalyze (windshield is not detected)")) << log.dump();
    EXPECT_EQ(left.status, 9) << "seats written without a windscreen";
}

// A frame the plate recogniser saw: the scripted seats of its vehicle are
// found whether the region is read in the frame or equalised into the
// detector's own buffer, and come back in the frame's coordinates.
TEST_F(SbrDetectorTest, SeatsOfARecordedFrameWithAndWithoutEqualisation)
{
    char text[OBEL_ERROR_TEXT_SIZE] = {};
    // The library writes its error text into `text`, whose size is passed alongside, so a failed
    // script call can print it.
    obel_error error{0, 0, sizeof text, text};
    rask_script_attributes attributes{};
    attributes.windscreen = 1;
    // The seat rectangles are given relative to the vehicle region and are expected back shifted
    // by the region's origin.
    attributes.left = {{10, 20, 60, 80}, 1, 0.8f};
    attributes.right = {{100, 20, 150, 80}, 2, 0.7f};
    rask_script_plate plate{};
    plate.text = "A 1";
    // Four x,y corner pairs, matching Quad(140, 180, 181, 191) and plateRect below.
    const double quad[8] = {140, 180, 181, 180, 181, 191, 140, 191};
    std::copy(std::begin(quad), std::end(quad), plate.quad);
    plate.confidence = 0.9f;
    plate.attributes = &attributes;
    RaskControlScriptClear();
    // The key 5000 ties this scripted plate to the image marked with the same key below.
    ASSERT_EQ(RaskControlScriptAdd(5000, &plate, &error), 0) << text;

    rask_image* image = RaskImageCreate(320, 240, 8, 0);
    ASSERT_NE(image, nullptr);
    rask_image_info info{};
    ASSERT_EQ(RaskControlImageInfo(image, &info), 0);
    // No random noise here: the scripted result does not depend on pixel content.
    for (std::uint64_t y = 0; y < 240; ++y)
        for (std::uint64_t x = 0; x < 320; ++x)
            image->data[y * info.stride + x] = static_cast<std::uint8_t>(90 + (x * 3 + y) % 40);
    ASSERT_EQ(RaskControlScriptMarkImage(image, 5000, &error), 1) << text;
    const std::uint32_t sizes[2] = {240, 320};
    // The row step is the image's own stride as reported by the library, not the width.
    const std::uint32_t steps[2] = {static_cast<std::uint32_t>(info.stride), 1};
    rask_arrparms_t parms{};
    ASSERT_EQ(RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW), 0);
    rask_Array_t frameArray{};
    ASSERT_EQ(RaskARRAYinit(&frameArray, image->data, &parms), 0);
    const rask_rect plateRect{140, 180, 181, 191};
    const rask_size size{320, 240};
    rask_rect vehicle{};
    // The reference vehicle rectangle is computed once and serves both passes, since equalisation
    // must not move the region.
    ASSERT_EQ(RaskVehicleRectFromPlate(&vehicle, &plateRect, 0, 0, &size), 0);

    // The same recorded frame is analysed twice, once with a view of the frame and once with an
    // equalised copy, and the seats must agree.
    for (const bool clahe : {false, true}) {
        SCOPED_TRACE(clahe ? "equalised" : "read in the frame");
        sbr_detector detector(Conf(clahe));
        rask_sbr_seat_t left{}, right{};
        ASSERT_TRUE(detector.analyze(frameArray, Quad(140, 180, 181, 191), left, right)) << log.dump();
        // Left seat scripted at (10, 20) inside the vehicle comes back at the vehicle's left and
        // top plus those offsets.
        EXPECT_EQ(left.rect.left, vehicle.left + 10);
        EXPECT_EQ(left.rect.top, vehicle.top + 20);
        EXPECT_EQ(left.status, 1);
        // The right seat's right edge, 150 in vehicle coordinates, comes back as vehicle.left +
        // 150.
        EXPECT_EQ(right.rect.right, vehicle.left + 150);
        EXPECT_EQ(right.status, 2);
        EXPECT_FLOAT_EQ(right.confidence, 0.7f);
    }
    // The image is released and the script cleared, so later tests start without a scripted plate.
    RaskImageRelease(image, 0, 0);
    RaskControlScriptClear();
}

TEST_F(SbrDetectorTest, RecogniserErrorIsLoggedWithItsText)
{
    sbr_detector detector(Conf(false));
    // Fails the recogniser call itself, after the vehicle rectangle was found, so the error line
    // comes from analyzeSbrImage.
    RaskControlFail("RaskSBRanalyze", 0, 1);
    rask_sbr_seat_t left{}, right{};
    EXPECT_FALSE(detector.analyze(frame.array, Quad(140, 180, 180, 190), left, right));
    EXPECT_TRUE(log.has(1, "analyzeSbrImage", "fail: RaskSBRanalyze (RaskSBRanalyze: refused (injected fault))"))
        << log.dump();
}

} // namespace
