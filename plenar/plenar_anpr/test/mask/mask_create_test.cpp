/*
 * Tests Mask__Create, which turns a mask_conf (an include polygon, exclude polygons and the
 * resolution they were drawn at) plus a frame size into a mask with an include bounding rectangle
 * and, when anything is configured, an 8-bit raster of 255 and 0 pixels. A parameterised table
 * checks small 8 x 6 frames pixel by pixel through rows(). Single tests cover scaling, truncation,
 * clamping, the case with no raster, the log lines and the live count of masks. Points are scaled
 * on both axes by the ratio of frame width to resolution width, unless the resolution width is 0.
 */
#include "tarvo/support/anpr_unit/mask/mask_create.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Tarvo::rect2_i16;
using Tarvo::Support::AnprUnit::Mask__Create;
using Tarvo::Support::AnprUnit::mask_conf;
using polygon = std::vector<Tarvo::point2<short>>;

// The raster as rows of '#' (255) and '.' (0); any other value shows as '?'.
std::vector<std::string> rows(const rask_image& image)
{
    // The data is row major with one byte per pixel, so pixel (x, y) is at y * width + x; this
    // relies on depth 8, which the table test checks.
    std::vector<std::string> out;
    for (std::uint64_t y = 0; y < image.height; ++y) {
        std::string row;
        for (std::uint64_t x = 0; x < image.width; ++x) {
            const std::uint8_t v = image.data[y * image.width + x];
            row += v == 255 ? '#' : (v == 0 ? '.' : '?');
        }
        out.push_back(row);
    }
    return out;
}

// The corners go top-left, top-right, bottom-right, bottom-left; box(1, 1, 4, 3) covers columns 1
// to 4 and rows 1 to 3 inclusive, as the first table row shows.
polygon box(short x0, short y0, short x1, short y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// One table row holds the polygons and resolution fed to Mask__Create for an 8 x 6 frame, plus the
// expected bounding rectangle and raster.
struct raster_case {
    const char* name;
    polygon include;
    std::vector<polygon> excludes;
    short res_w;
    short res_h;
    rect2_i16 rect;
    std::vector<std::string> raster; // 8 x 6 frame
};

// GoogleTest calls this overload to print a parameter, so failure messages show the case name
// instead of the struct's bytes.
void PrintTo(const raster_case& c, std::ostream* os)
{
    *os << c.name;
}

class MaskRaster : public ::testing::TestWithParam<raster_case> {};

TEST_P(MaskRaster, RasterAndRectangleArePixelExact)
{
    const raster_case& c = GetParam();
    mask_conf conf;
    conf.include_mask = c.include;
    conf.exclude_mask = c.excludes;
    conf.res_w = c.res_w;
    conf.res_h = c.res_h;

    // The frame is always 8 x 6 here, so a res_w of 8 means no scaling and a res_w of 4 means a
    // factor of 2.
    const auto m = Mask__Create(conf, 8, 6);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(*m->getIncBbox(), c.rect) << m->getIncBbox()->left << "," << m->getIncBbox()->top << ","
                                        << m->getIncBbox()->right << "," << m->getIncBbox()->bottom;
    rask_image image{};
    ASSERT_TRUE(m->getImage(&image));
    // The raster must be a plain 8-bit image with no flags and the frame's exact size.
    EXPECT_EQ(image.flags, 0u);
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 6u);
    EXPECT_EQ(image.depth, 8);
    EXPECT_EQ(rows(image), c.raster);
}

const raster_case kRasterCases[] = {
    {"IncludeBoxAtFrameResolution", box(1, 1, 4, 3), {}, 8, 6, {1, 1, 4, 3},
     {"........", ".####...", ".####...", ".####...", "........", "........"}},
    // Scaled by 2; the corners at x = 8 and y = 6 fall off the frame, and the
    // rectangle is clamped to its last column and row.
    {"IncludeScaledFromHalfResolution", box(1, 1, 4, 3), {}, 4, 3, {2, 2, 7, 5},
     {"........", "........", "..######", "..######", "..######", "..######"}},
    // Only the resolution width sets the factor: 4 x 5 scales like 4 x 3.
    {"ResolutionHeightOnlyTriggersScaling", box(1, 1, 4, 3), {}, 4, 5, {2, 2, 7, 5},
     {"........", "........", "..######", "..######", "..######", "..######"}},
    {"RightTriangleIncludesItsEdges", {{0, 0}, {4, 0}, {0, 4}}, {}, 8, 6, {0, 0, 4, 4},
     {"#####...", "####....", "###.....", "##......", "#.......", "........"}},
    // Two include points count as no include polygon: the raster starts at 255.
    {"ExcludeOnlyCutsHoleInWholeFrame", {{1, 1}, {5, 5}}, {box(0, 0, 2, 1)}, 8, 6, {0, 0, 7, 5},
     {"...#####", "...#####", "########", "########", "########", "########"}},
    // The rectangle comes from the include polygon alone.
    {"ExcludeWinsOverInclude", box(0, 0, 7, 5), {box(3, 2, 4, 3), box(6, 0, 9, 0)}, 8, 6, {0, 0, 7, 5},
     {"######..", "########", "###..###", "###..###", "########", "########"}},
    {"ExcludeScaledLikeInclude", box(0, 0, 3, 2), {box(0, 0, 1, 1)}, 4, 3, {0, 0, 6, 4},
     {"...####.", "...####.", "...####.", "#######.", "#######.", "........"}},
    // A polygon wholly right of the frame restricts everything away; its
    // rectangle stays inside the frame.
    {"IncludeRightOfFrameClampsLeftEdge", {{10, 1}, {12, 1}, {12, 3}}, {}, 8, 6, {7, 1, 7, 3},
     {"........", "........", "........", "........", "........", "........"}},
    {"IncludeBelowFrameClampsTopEdge", {{1, 9}, {3, 9}, {3, 12}}, {}, 8, 6, {1, 5, 3, 5},
     {"........", "........", "........", "........", "........", "........"}},
    {"NegativePointsClampToZero", {{-3, -2}, {2, -2}, {2, 1}, {-3, 1}}, {}, 8, 6, {0, 0, 2, 1},
     {"###.....", "###.....", "........", "........", "........", "........"}},
};

// The lambda names each instantiated test after its case, such as
// Table/MaskRaster.RasterAndRectangleArePixelExact/IncludeBoxAtFrameResolution.
INSTANTIATE_TEST_SUITE_P(Table, MaskRaster, ::testing::ValuesIn(kRasterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskCreate, NothingConfiguredMeansWholeImageAndNoRaster)
{
    plenar_testing::log_capture log;
    mask_conf conf;
    conf.res_w = 1280;
    conf.res_h = 720;
    const auto m = Mask__Create(conf, 1280, 720);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(*m->getIncBbox(), (rect2_i16{0, 0, 1279, 719}));

    rask_image image;
    // Filling the struct with 0xA5 bytes and keeping a copy shows that getImage writes nothing
    // when it returns false.
    std::memset(&image, 0xA5, sizeof image);
    rask_image untouched;
    std::memcpy(&untouched, &image, sizeof image);
    // With no include or exclude polygon there is no raster at all, and the rectangle alone covers
    // the whole frame.
    EXPECT_FALSE(m->getImage(&image));
    EXPECT_EQ(std::memcmp(&image, &untouched, sizeof image), 0);

    EXPECT_EQ(log.count("using whole image as rect-mask"), 1u) << log.dump();
    EXPECT_TRUE(log.has(3, "Mask__Create", "using whole image as rect-mask"));
}

TEST(MaskCreate, TriangleAtFrameResolution)
{
    plenar_testing::log_capture log;
    mask_conf conf;
    // The top edge runs from (10, 10) to (200, 10) and the apex is (100, 150), so the bounding
    // rectangle is 10, 10, 200, 150.
    conf.include_mask = {{200, 10}, {10, 10}, {100, 150}};
    conf.res_w = 1280;
    conf.res_h = 720;
    const auto m = Mask__Create(conf, 1280, 720);
    EXPECT_EQ(*m->getIncBbox(), (rect2_i16{10, 10, 200, 150}));

    rask_image image{};
    ASSERT_TRUE(m->getImage(&image));
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    const auto at = [&](int x, int y) { return image.data[y * 1280 + x]; };
    for (int x : {10, 100, 200})
        EXPECT_EQ(at(x, 10), 255) << x; // the top edge
    EXPECT_EQ(at(100, 150), 255);       // the apex
    EXPECT_EQ(at(100, 80), 255);
    // At y 100 the left edge from (10, 10) to (100, 150) is at x = 10 + 90 * 90 / 140, about 68,
    // so x 20 lies outside it.
    EXPECT_EQ(at(20, 100), 0);  // left of the left edge
    // At y 100 the right edge from (200, 10) to (100, 150) is at x = 200 - 100 * 90 / 140, about
    // 136, so x 180 lies outside it.
    EXPECT_EQ(at(180, 100), 0); // right of the right edge
    EXPECT_EQ(at(100, 9), 0);
    EXPECT_EQ(at(100, 151), 0);
    // Nothing outside the rectangle is searched.
    std::size_t outside = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (at(x, y) != 0 && (x < 10 || x > 200 || y < 10 || y > 150))
                ++outside;
    EXPECT_EQ(outside, 0u);

    EXPECT_TRUE(log.has(4, "_T_render_include_mask", "exec"));
    EXPECT_TRUE(log.has(4, "_T_render_include_mask", "done"));
    EXPECT_EQ(log.count("using whole image as rect-mask"), 0u);
    // No exclude polygon is configured, so the exclude renderer never runs.
    EXPECT_EQ(log.count(4, "_T_render_exclude_mask", "exec"), 0u);
}

TEST(MaskCreate, ScalingUsesTheWidthFactorForBothAxes)
{
    struct {
        short res_w, res_h;
    } const cases[] = {{640, 360}, {640, 480}, {640, 1}};
    for (const auto& c : cases) {
        mask_conf conf;
        conf.include_mask = {{10, 20}, {300, 20}, {300, 200}, {10, 200}};
        conf.res_w = c.res_w;
        conf.res_h = c.res_h;
        const auto m = Mask__Create(conf, 1280, 720);
        EXPECT_EQ(*m->getIncBbox(), (rect2_i16{20, 40, 600, 400})) << c.res_w << "x" << c.res_h;
    }
}

TEST(MaskCreate, ScaledCoordinatesAreTruncated)
{
    mask_conf conf;
    conf.include_mask = {{3, 3}, {7, 3}, {7, 5}};
    conf.res_w = 1280;
    conf.res_h = 720;
    // Factor 0.5: 3 -> 1.5 -> 1, 7 -> 3.5 -> 3, 5 -> 2.5 -> 2.
    const auto m = Mask__Create(conf, 640, 360);
    EXPECT_EQ(*m->getIncBbox(), (rect2_i16{1, 1, 3, 2}));
}

TEST(MaskCreate, PointFarRightClampsToLastColumn)
{
    mask_conf conf;
    // 5000 is past the 1920-wide frame, so the right edge clamps to column 1919 while the other
    // edges keep their values.
    conf.include_mask = {{100, 100}, {5000, 100}, {100, 500}};
    conf.res_w = 1920;
    conf.res_h = 1080;
    const auto m = Mask__Create(conf, 1920, 1080);
    EXPECT_EQ(*m->getIncBbox(), (rect2_i16{100, 100, 1919, 500}));
}

TEST(MaskCreate, ZeroResolutionWidthLeavesPointsUnscaled)
{
    struct {
        short res_w, res_h;
    } const cases[] = {{0, 0}, {0, 6}, {0, 3}};
    for (const auto& c : cases) {
        plenar_testing::log_capture log;
        mask_conf conf;
        conf.include_mask = box(1, 1, 4, 3);
        // A one-point box at (2, 2) clears just that pixel, which is the '.' in row 2 of the
        // expected raster.
        conf.exclude_mask = {box(2, 2, 2, 2)};
        conf.res_w = c.res_w;
        conf.res_h = c.res_h;
        const auto m = Mask__Create(conf, 8, 6);
        EXPECT_EQ(*m->getIncBbox(), (rect2_i16{1, 1, 4, 3}));
        rask_image image{};
        ASSERT_TRUE(m->getImage(&image));
        EXPECT_EQ(rows(image), (std::vector<std::string>{"........", ".####...", ".#.##...", ".####...", "........",
                                                          "........"}));
        const std::string warning = "warn: resolution <0, " + std::to_string(c.res_h) +
                                    "> does not scale to frame <8, 6> (points used unscaled)";
        EXPECT_TRUE(log.has(2, "Mask__Create", warning)) << log.dump();
    }
}

TEST(MaskCreate, MatchingResolutionLogsNoWarning)
{
    plenar_testing::log_capture log;
    mask_conf conf;
    conf.include_mask = box(1, 1, 4, 3);
    conf.res_w = 8;
    conf.res_h = 6;
    // A resolution equal to the frame size gives a factor of 1 and no warning.
    Mask__Create(conf, 8, 6);
    EXPECT_EQ(log.countContaining("does not scale"), 0u);
}

TEST(MaskCreate, ExcludeRenderingIsLogged)
{
    plenar_testing::log_capture log;
    mask_conf conf;
    // With only an exclude polygon, the rectangle is the whole image, so the whole-image log line
    // appears alongside the exclude rendering.
    conf.exclude_mask = {box(0, 0, 1, 1)};
    conf.res_w = 8;
    conf.res_h = 6;
    Mask__Create(conf, 8, 6);
    EXPECT_TRUE(log.has(4, "_T_render_exclude_mask", "exec"));
    EXPECT_TRUE(log.has(4, "_T_render_exclude_mask", "done"));
    EXPECT_EQ(log.count(3, "Mask__Create", "using whole image as rect-mask"), 1u);
}

} // namespace

namespace {

TEST(MaskCreate, LiveCountFollowsOwnership)
{
    // Mask__LiveCount counts the masks alive now, so the test compares against its own starting
    // value rather than zero.
    const std::size_t before = Tarvo::Support::AnprUnit::Mask__LiveCount();
    {
        mask_conf conf;
        conf.include_mask = box(1, 1, 4, 3);
        auto m = Mask__Create(conf, 8, 6);
        EXPECT_EQ(Tarvo::Support::AnprUnit::Mask__LiveCount(), before + 1);
    }
    // Leaving the scope destroys the unique pointer, and the count must drop back to its starting
    // value.
    EXPECT_EQ(Tarvo::Support::AnprUnit::Mask__LiveCount(), before);
}

} // namespace
