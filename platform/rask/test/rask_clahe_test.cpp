// Contrast equalisation of a region: the result is OpenCV's own CLAHE of
// the region's pixels, written through the destination view (in place into
// the frame, or into another plane), and nothing outside the region moves.
// Bad arguments are refused with their cause before anything is written.
#include "obel_test_support.h"

#include "rask/array.h"
#include "rask/rask_control.h"
#include "rask/sbr.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using obel_testing::error_record;

// A plane of `width` x `height` pixels in rows `stride` bytes apart, filled
// with a low-contrast pattern (CLAHE has something to stretch), the padding
// beyond each row set to 0xAB.
struct plane {
    // Sizes `bytes` to stride * height, all 0xAB, then writes only the first `w` bytes of each
    // row, so the stride must be at least the width or rows would overwrite each other.
    plane(uint32_t w, uint32_t h, uint32_t s)
        : width(w), height(h), stride(s), bytes(static_cast<size_t>(s) * h, 0xAB)
    {
        // Values stay within 100..157: the modulo adds at most 22, and x / 40 reaches at most 7
        // for a 320-wide plane. For example, x = 45, y = 1 gives 100 + 318 % 23 + 5 = 124.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                bytes[y * s + x] = static_cast<uint8_t>(100 + (x * 7 + y * 3) % 23 + (x / 40) * 5);
    }

    // Element (y, x) of the view lies at y * stride + x in `bytes`: sizes go height first, and the
    // steps are one row and one byte. The array points into the vector, so it is only usable while
    // this plane lives.
    rask_Array_t array()
    {
        const uint32_t sizes[] = {height, width};
        const uint32_t steps[] = {stride, 1};
        rask_arrparms_t parms;
        // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning void;
        // a failure is recorded and the array is still returned.
        EXPECT_EQ(RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW), 0);
        rask_Array_t a{};
        EXPECT_EQ(RaskARRAYinit(&a, bytes.data(), &parms), 0);
        return a;
    }

    uint32_t width, height, stride;
    std::vector<uint8_t> bytes;
};

// A view of `in` limited to `roi`. As with array(), failure is reported through EXPECT so that a
// value can still be returned.
rask_Array_t Region(const rask_Array_t& in, const rask_rect& roi)
{
    rask_Array_t out{};
    EXPECT_EQ(RaskARRAYsliceroi(&out, &in, &roi), 0);
    return out;
}

// A contiguous copy of the pixels an array views.
cv::Mat Pixels(const rask_Array_t& a)
{
    // Rows are sizes[0] and columns sizes[1], with the row step taken from steps[0]. The clone
    // makes a snapshot that later writes through the array cannot change.
    return cv::Mat(static_cast<int>(a.parms.sizes[0]), static_cast<int>(a.parms.sizes[1]), CV_8UC1, a.data,
                   a.parms.steps[0])
        .clone();
}

cv::Mat OpenCvClahe(const cv::Mat& pixels, double clip, int gw, int gh)
{
    cv::Mat out;
    // cv::Size takes the tile count across first, then down, matching grid_w and grid_h.
    cv::createCLAHE(clip, cv::Size(gw, gh))->apply(pixels, out);
    return out;
}

bool Same(const cv::Mat& a, const cv::Mat& b)
{
    // The size check comes first: && skips the element comparison, which OpenCV does not allow
    // between matrices of different sizes.
    return a.size() == b.size() && cv::countNonZero(a != b) == 0;
}

struct clahe_case {
    const char* name;
    uint32_t stride; // of the plane
    rask_rect roi;
    double clip;
    rask_clahe_grid grid;
};

class RaskClaheTest : public ::testing::TestWithParam<clahe_case> {
protected:
    // Clears any fault point armed during the test so that it cannot fail calls in a later test.
    void TearDown() override { RaskControlClearFaults(); }
    error_record error;
};

TEST_P(RaskClaheTest, InPlaceMatchesOpenCvAndLeavesTheRestOfThePlane)
{
    const clahe_case& c = GetParam();
    // The stride comes from the case: 320 gives tight rows, while 352, 333 and 400 leave padding
    // after the 320 pixels of each row.
    plane frame(320, 200, c.stride);
    const std::vector<uint8_t> before = frame.bytes;
    const rask_Array_t whole = frame.array();
    rask_Array_t region = Region(whole, c.roi);
    // The reference is taken before the call, because the call overwrites these same pixels.
    const cv::Mat expected = OpenCvClahe(Pixels(region), c.clip, static_cast<int>(c.grid.grid_w),
                                         static_cast<int>(c.grid.grid_h));
    // Without this guard, a RaskCLAHE that wrote nothing would still pass the comparison below.
    ASSERT_FALSE(Same(expected, Pixels(region))) << "the pattern must change, or the test proves nothing";

    // Passing the same array as source and destination is what makes this in place.
    ASSERT_EQ(RaskCLAHE(nullptr, &region, &region, &c.clip, &c.grid, &error.record), 0) << error.str();
    EXPECT_TRUE(Same(Pixels(region), expected));
    // Nothing outside the region changed, the row padding included.
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.stride; ++x) {
            // The bounds are inclusive, and x runs up to the stride, so the 0xAB padding beyond
            // each row is checked as well.
            const bool inside = static_cast<int32_t>(x) >= c.roi.left && static_cast<int32_t>(x) <= c.roi.right &&
                                static_cast<int32_t>(y) >= c.roi.top && static_cast<int32_t>(y) <= c.roi.bottom;
            if (!inside) {
                ASSERT_EQ(frame.bytes[y * frame.stride + x], before[y * frame.stride + x]) << x << "," << y;
            }
        }
}

TEST_P(RaskClaheTest, IntoAnotherPlaneMatchesOpenCv)
{
    const clahe_case& c = GetParam();
    plane frame(320, 200, c.stride);
    const std::vector<uint8_t> before = frame.bytes;
    const rask_Array_t whole = frame.array();
    const rask_Array_t region = Region(whole, c.roi);
    const uint32_t w = region.parms.sizes[1], h = region.parms.sizes[0];
    // The 13 extra bytes per row are 0xAB padding. Index `w` is the first padding byte of row 0,
    // which is the byte checked at the end of the test.
    plane target(w, h, w + 13);
    rask_Array_t dst = target.array();

    ASSERT_EQ(RaskCLAHE(nullptr, &region, &dst, &c.clip, &c.grid, &error.record), 0) << error.str();
    // The reference is computed from the source after the call; this is valid only because the
    // next check shows the source unchanged.
    EXPECT_TRUE(Same(Pixels(dst),
                     OpenCvClahe(Pixels(region), c.clip, static_cast<int>(c.grid.grid_w),
                                 static_cast<int>(c.grid.grid_h))));
    EXPECT_EQ(frame.bytes, before) << "the source was written";
    EXPECT_EQ(target.bytes[w], 0xAB) << "the padding of the destination was written";
}

// The rectangles are inclusive. {17, 9, 218, 150} is 202x142, and neither side divides by its grid
// count (202 = 7 * 28 + 6, 142 = 5 * 28 + 2). {100, 100, 107, 103} is 8x4 against a grid of 8x4.
// {0, 0, 319, 199} is the whole 320x200 plane.
const clahe_case kCases[] = {
    {"tight rows, 8x8", 320, {40, 30, 279, 169}, 10.0, {8, 8}},
    {"padded rows, 8x8", 352, {40, 30, 279, 169}, 10.0, {8, 8}},
    {"region not a multiple of the grid", 333, {17, 9, 218, 150}, 2.0, {7, 5}},
    {"one tile", 320, {0, 0, 63, 47}, 40.0, {1, 1}},
    {"one pixel per tile", 400, {100, 100, 107, 103}, 3.0, {8, 4}},
    {"the whole plane", 320, {0, 0, 319, 199}, 1.5, {4, 2}},
};

INSTANTIATE_TEST_SUITE_P(Regions, RaskClaheTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<clahe_case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(RaskClahe, OverlappingDestinationReadsTheSourceAsItWas)
{
    plane frame(200, 120, 200);
    const rask_Array_t whole = frame.array();
    const rask_Array_t src = Region(whole, {10, 10, 109, 79});
    // Both regions are 100x70 and share most of their pixels. A writer that overwrote rows before
    // reading them would feed already-equalised pixels back into the later rows.
    const rask_Array_t shifted = Region(whole, {12, 11, 111, 80}); // one row down, two columns right
    // The expected result is taken from the untouched source before the call.
    const cv::Mat expected = OpenCvClahe(Pixels(src), 8.0, 4, 4);
    const double clip = 8.0;
    const rask_clahe_grid grid{4, 4};
    error_record error;
    rask_Array_t dst = shifted;
    ASSERT_EQ(RaskCLAHE(nullptr, &src, &dst, &clip, &grid, &error.record), 0) << error.str();
    EXPECT_TRUE(Same(Pixels(dst), expected));
}

TEST(RaskClahe, RefusalsNameTheirCauseAndWriteNothing)
{
    plane frame(64, 48, 64);
    const rask_Array_t whole = frame.array();
    // For this region the library reports 32x24, which confirms that right and bottom are
    // inclusive: 31 - 0 + 1 and 23 - 0 + 1.
    const rask_Array_t region = Region(whole, {0, 0, 31, 23});
    // One row short of the region, for the size-mismatch case.
    plane other(32, 23, 32);
    rask_Array_t smaller = other.array();
    // Same pixels as `whole`; only the dimension count is changed.
    rask_Array_t cube = whole;
    cube.parms.ndims = 3;
    // An in-place destination, so any call that did write would show up in `frame`.
    rask_Array_t dst = region;
    // Under IEEE arithmetic, 1.0 / 0.0 is positive infinity.
    const double clip = 4.0, zero = 0.0, negative = -1.0, inf = 1.0 / 0.0;
    // 256 exceeds the 1..255 range, 33 exceeds the region width of 32, and 25 exceeds its height
    // of 24.
    const rask_clahe_grid grid{4, 4}, noColumns{0, 4}, noRows{4, 0}, huge{256, 1}, wide{33, 1}, tall{1, 25};
    int context = 0;
    struct refusal {
        std::string text;
        // Each lambda captures the arrays by reference, so every case calls with the objects
        // declared above.
        std::function<int64_t(obel_error*)> call;
    };
    const refusal cases[] = {
        {"RaskCLAHE: reserved context must be 0",
         [&](obel_error* e) { return RaskCLAHE(&context, &region, &dst, &clip, &grid, e); }},
        {"RaskCLAHE: source: null array", [&](obel_error* e) { return RaskCLAHE(nullptr, nullptr, &dst, &clip, &grid, e); }},
        {"RaskCLAHE: destination: null array",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, nullptr, &clip, &grid, e); }},
        {"RaskCLAHE: null clip limit", [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, nullptr, &grid, e); }},
        {"RaskCLAHE: null grid", [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &clip, nullptr, e); }},
        {"RaskCLAHE: source: not a 2-D array",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &cube, &dst, &clip, &grid, e); }},
        {"RaskCLAHE: destination of 32x23 does not match the source of 32x24",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &smaller, &clip, &grid, e); }},
        {"RaskCLAHE: clip limit 0 is not a positive number",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &zero, &grid, e); }},
        {"RaskCLAHE: clip limit -1 is not a positive number",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &negative, &grid, e); }},
        {"RaskCLAHE: clip limit inf is not a positive number",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &inf, &grid, e); }},
        {"RaskCLAHE: grid 0x4: each count must be 1..255",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &clip, &noColumns, e); }},
        {"RaskCLAHE: grid 4x0: each count must be 1..255",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &clip, &noRows, e); }},
        {"RaskCLAHE: grid 256x1: each count must be 1..255",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &clip, &huge, e); }},
        {"RaskCLAHE: region of 32x24 is smaller than the grid 33x1",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &clip, &wide, e); }},
        {"RaskCLAHE: region of 32x24 is smaller than the grid 1x25",
         [&](obel_error* e) { return RaskCLAHE(nullptr, &region, &dst, &clip, &tall, e); }},
    };
    // A snapshot taken after all setup, so any write by a refused call shows up as a difference.
    const std::vector<uint8_t> before = frame.bytes;
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.text);
        error_record error;
        EXPECT_LT(c.call(&error.record), 0);
        EXPECT_EQ(error.str(), c.text);
        EXPECT_EQ(frame.bytes, before);
    }

    // Skips no calls and fails one: the next call is refused and the call after it goes through.
    RaskControlFail("RaskCLAHE", 0, 1);
    error_record error;
    EXPECT_LT(RaskCLAHE(nullptr, &region, &dst, &clip, &grid, &error.record), 0);
    EXPECT_EQ(error.str(), "RaskCLAHE: refused (injected fault)");
    EXPECT_EQ(frame.bytes, before);
    EXPECT_EQ(RaskCLAHE(nullptr, &region, &dst, &clip, &grid, &error.record), 0) << error.str();
    // The call that succeeds equalises the region in place, showing that the refusal was the only
    // thing stopping the write.
    EXPECT_NE(frame.bytes, before);
}

} // namespace
