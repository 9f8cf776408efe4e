// Array parameters, arrays over caller memory and views of a region: the
// units describe a frame's luma plane and cut the vehicle out of it without
// copying, so a view must point into the plane, keep its row step, and never
// reach outside it. Every refusal leaves the output record untouched.
#include "rask/array.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A plane of `height` rows of `stride` bytes, each byte its row * 16 + column.
struct test_plane {
    // Every byte, padding included, holds row * 16 + column cut to 8 bits. For the 8 x 6 plane
    // with stride 12 the largest is 5 * 16 + 11 = 91, so no value wraps and each byte tells where
    // it sits.
    test_plane(uint32_t w, uint32_t h, uint32_t s)
        : width(w), height(h), stride(s), bytes(static_cast<size_t>(s) * h)
    {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < s; ++x)
                bytes[y * s + x] = static_cast<uint8_t>(y * 16 + x);
    }

    // Dimension 0 has height rows stride bytes apart, and dimension 1 has width elements one
    // element apart. The array points at bytes without copying, so the plane must outlive it.
    rask_Array_t array()
    {
        const uint32_t sizes[] = {height, width};
        const uint32_t steps[] = {stride, RaskELEMTYPEsizeof(RaskELEMTYPE_U8)};
        rask_arrparms_t parms;
        EXPECT_EQ(RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW), 0);
        rask_Array_t a;
        EXPECT_EQ(RaskARRAYinit(&a, bytes.data(), &parms), 0);
        return a;
    }

    uint32_t width, height, stride;
    std::vector<uint8_t> bytes;
};

rask_arrparms_t Untouched()
{
    // The record is filled with 0xA5 so that any byte written by a refused call shows up in
    // IsUntouched.
    rask_arrparms_t p;
    std::memset(&p, 0xA5, sizeof p);
    return p;
}

bool IsUntouched(const void* record, size_t size)
{
    const auto* b = static_cast<const unsigned char*>(record);
    for (size_t i = 0; i < size; ++i)
        if (b[i] != 0xA5)
            return false;
    return true;
}

class RaskArrayTest : public ::testing::Test {
protected:
    void TearDown() override { RaskControlClearFaults(); }
};

TEST_F(RaskArrayTest, ElementSizesAndExportedObjects)
{
    EXPECT_EQ(RaskELEMTYPEsizeof(RaskELEMTYPE_U8), 1u);
    EXPECT_EQ(RaskELEMTYPEsizeof(77), 0u);
    EXPECT_NE(_G_Rask_HW_arrlo, nullptr);
    EXPECT_NE(_G_Rask_stderr_logger, nullptr);
}

TEST_F(RaskArrayTest, ParametersOfAPlane)
{
    const uint32_t sizes[] = {720, 1280};
    const uint32_t steps[] = {1280, 1};
    rask_arrparms_t p = Untouched();
    ASSERT_EQ(RaskARRPARMS(&p, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW), 0);
    EXPECT_EQ(p.elemtype, RaskELEMTYPE_U8);
    EXPECT_EQ(p.ndims, 2u);
    EXPECT_EQ(p.sizes[0], 720u);
    EXPECT_EQ(p.sizes[1], 1280u);
    // Entries past ndims are zeroed, not left at the 0xA5 fill.
    EXPECT_EQ(p.sizes[2], 0u);
    EXPECT_EQ(p.steps[0], 1280u);
    EXPECT_EQ(p.steps[1], 1u);
    EXPECT_EQ(p.steps[3], 0u);
    EXPECT_EQ(p.allocator, _G_Rask_HW_arrlo);
    EXPECT_EQ(p.flags, RASK_ARR_F_VIEW);
}

struct parms_case {
    const char* name;
    uint32_t elemtype;
    uint32_t ndims;
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> steps;
    bool foreignAllocator;
    uint32_t flags;
    bool accepted;
};

TEST_F(RaskArrayTest, ParametersAreCheckedInFull)
{
    // Rows 1279 bytes apart are shorter than 1280 one-byte elements and would overlap, so they are
    // refused; 1344 leaves padding and is accepted. Zero sizes, a zero step, zero or five
    // dimensions, an unknown type or flag, and an allocator other than the exported one are
    // refused too.
    const parms_case cases[] = {
        {"plane", 0, 2, {720, 1280}, {1280, 1}, false, 1, true},
        {"padded rows", 0, 2, {720, 1280}, {1344, 1}, false, 1, true},
        {"one dimension", 0, 1, {16}, {1}, false, 0, true},
        {"four dimensions", 0, 4, {2, 3, 4, 5}, {60, 20, 5, 1}, false, 0, true},
        {"unknown element type", 5, 2, {720, 1280}, {1280, 1}, false, 1, false},
        {"no dimensions", 0, 0, {1}, {1}, false, 1, false},
        {"five dimensions", 0, 5, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, false, 1, false},
        {"zero height", 0, 2, {0, 1280}, {1280, 1}, false, 1, false},
        {"zero width", 0, 2, {720, 0}, {1280, 1}, false, 1, false},
        {"zero element step", 0, 2, {720, 1280}, {1280, 0}, false, 1, false},
        {"overlapping rows", 0, 2, {720, 1280}, {1279, 1}, false, 1, false},
        {"foreign allocator", 0, 2, {720, 1280}, {1280, 1}, true, 1, false},
        {"unknown flag", 0, 2, {720, 1280}, {1280, 1}, false, 3, false},
        {"span beyond PTRDIFF_MAX", 0, 4, {65536, 65536, 65536, 65536}, {0xFFFFFFFF, 0xFFFFFFFF, 65536, 1}, false,
         0, false},
    };
    // Only its address is used, as an allocator pointer that differs from _G_Rask_HW_arrlo.
    static const int kForeign = 0;
    for (const parms_case& c : cases) {
        SCOPED_TRACE(c.name);
        rask_arrparms_t p = Untouched();
        const rask_arrlo* allocator = c.foreignAllocator ? reinterpret_cast<const rask_arrlo*>(&kForeign)
                                                         : _G_Rask_HW_arrlo;
        const int64_t result = RaskARRPARMS(&p, c.elemtype, c.ndims, c.sizes.data(), c.steps.data(), allocator,
                                            c.flags);
        if (c.accepted) {
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_LT(result, 0);
            // A refusal writes nothing at all into the output record.
            EXPECT_TRUE(IsUntouched(&p, sizeof p));
        }
    }
    const uint32_t sizes[] = {2, 2};
    EXPECT_LT(RaskARRPARMS(nullptr, 0, 2, sizes, sizes, nullptr, 0), 0);
    rask_arrparms_t p = Untouched();
    EXPECT_LT(RaskARRPARMS(&p, 0, 2, nullptr, sizes, nullptr, 0), 0);
    EXPECT_LT(RaskARRPARMS(&p, 0, 2, sizes, nullptr, nullptr, 0), 0);
    // Checked once after both calls with null sizes or null steps.
    EXPECT_TRUE(IsUntouched(&p, sizeof p));
}

TEST_F(RaskArrayTest, ArrayOverCallerMemory)
{
    test_plane plane(8, 6, 12);
    const rask_Array_t a = plane.array();
    // The array's data is the caller's buffer itself, not a copy.
    EXPECT_EQ(a.data, plane.bytes.data());
    EXPECT_EQ(a.parms.sizes[0], 6u);
    EXPECT_EQ(a.parms.sizes[1], 8u);
    EXPECT_EQ(a.parms.steps[0], 12u);

    rask_Array_t out;
    std::memset(&out, 0xA5, sizeof out);
    EXPECT_LT(RaskARRAYinit(&out, nullptr, &a.parms), 0);
    EXPECT_LT(RaskARRAYinit(&out, plane.bytes.data(), nullptr), 0);
    EXPECT_LT(RaskARRAYinit(nullptr, plane.bytes.data(), &a.parms), 0);
    rask_arrparms_t bad = a.parms;
    bad.steps[0] = 4; // rows of 8 bytes cannot be 4 apart
    EXPECT_LT(RaskARRAYinit(&out, plane.bytes.data(), &bad), 0);
    // None of the four refused calls wrote into out.
    EXPECT_TRUE(IsUntouched(&out, sizeof out));
}

TEST_F(RaskArrayTest, RegionIsAViewIntoThePlane)
{
    test_plane plane(8, 6, 12);
    const rask_Array_t a = plane.array();
    // Right and bottom are inclusive: columns 2 to 5 give a width of 4 and rows 1 to 3 a height of
    // 3. The view therefore starts at byte 1 * 12 + 2 = 14 of the plane.
    const rask_rect roi{2, 1, 5, 3}; // columns 2..5, rows 1..3
    rask_Array_t view;
    ASSERT_EQ(RaskARRAYsliceroi(&view, &a, &roi), 0);
    EXPECT_EQ(view.data, plane.bytes.data() + 1 * 12 + 2);
    EXPECT_EQ(view.parms.sizes[0], 3u);
    EXPECT_EQ(view.parms.sizes[1], 4u);
    // The row step stays the plane's 12, not the view's width, because the view shares the plane's
    // memory.
    EXPECT_EQ(view.parms.steps[0], 12u);
    EXPECT_EQ(view.parms.steps[1], 1u);
    EXPECT_EQ(view.parms.elemtype, RaskELEMTYPE_U8);
    EXPECT_EQ(view.data[2 * 12 + 3], 3 * 16 + 5); // last element: row 3, column 5

    // Writing through the view changes the plane.
    view.data[0] = 0xEE;
    EXPECT_EQ(plane.bytes[12 + 2], 0xEE);

    // A view of a view, into the same record.
    const rask_rect inner{1, 1, 1, 1};
    // Input and output are the same record here. The inner rectangle is relative to the view, so
    // it lands on plane row 2, column 3.
    ASSERT_EQ(RaskARRAYsliceroi(&view, &view, &inner), 0);
    EXPECT_EQ(view.data, plane.bytes.data() + 2 * 12 + 3);
    EXPECT_EQ(view.parms.sizes[0], 1u);
    EXPECT_EQ(view.parms.sizes[1], 1u);

    // The whole plane is a region of itself.
    const rask_rect all{0, 0, 7, 5};
    ASSERT_EQ(RaskARRAYsliceroi(&view, &a, &all), 0);
    EXPECT_EQ(view.data, a.data);
}

TEST_F(RaskArrayTest, RegionsReachingOutsideAreRefused)
{
    test_plane plane(8, 6, 12);
    const rask_Array_t a = plane.array();
    // Besides a negative corner and a right edge in the padding: a bottom of 6 equals the height,
    // {4,0,3,3} and {0,3,3,2} have crossed edges, and {8,6,8,6} lies wholly outside.
    const rask_rect refused[] = {
        {-1, 0, 3, 3}, {0, -1, 3, 3}, {0, 0, 8, 3}, // the padding is not part of the plane
        {0, 0, 3, 6},  {4, 0, 3, 3},  {0, 3, 3, 2}, {8, 6, 8, 6},
    };
    for (const rask_rect& roi : refused) {
        SCOPED_TRACE(testing::Message() << roi.left << "," << roi.top << "," << roi.right << "," << roi.bottom);
        rask_Array_t out;
        std::memset(&out, 0xA5, sizeof out);
        EXPECT_LT(RaskARRAYsliceroi(&out, &a, &roi), 0);
        EXPECT_TRUE(IsUntouched(&out, sizeof out));
    }

    const rask_rect roi{0, 0, 1, 1};
    rask_Array_t out;
    EXPECT_LT(RaskARRAYsliceroi(nullptr, &a, &roi), 0);
    EXPECT_LT(RaskARRAYsliceroi(&out, nullptr, &roi), 0);
    EXPECT_LT(RaskARRAYsliceroi(&out, &a, nullptr), 0);
    rask_Array_t line = a;
    line.parms.ndims = 1;
    // With ndims set to 1, the same in-range rectangle is refused.
    EXPECT_LT(RaskARRAYsliceroi(&out, &line, &roi), 0);
}

TEST_F(RaskArrayTest, FaultPointsFailEachCall)
{
    // Stride equals width here, so the plane has no padding.
    test_plane plane(8, 6, 8);
    const rask_Array_t a = plane.array();
    const uint32_t sizes[] = {6, 8};
    const uint32_t steps[] = {8, 1};
    const rask_rect roi{0, 0, 1, 1};
    rask_arrparms_t p;
    rask_Array_t out;

    // Each fault point is named after the function it fails. With skip 0 and count 1, only the
    // next call fails and the one after it behaves normally; a failed size query answers 0, as for
    // an unknown type.
    RaskControlFail("RaskELEMTYPEsizeof", 0, 1);
    EXPECT_EQ(RaskELEMTYPEsizeof(RaskELEMTYPE_U8), 0u);
    EXPECT_EQ(RaskELEMTYPEsizeof(RaskELEMTYPE_U8), 1u);

    RaskControlFail("RaskARRPARMS", 0, 1);
    EXPECT_LT(RaskARRPARMS(&p, 0, 2, sizes, steps, _G_Rask_HW_arrlo, 1), 0);
    // This successful call fills p, which the RaskARRAYinit calls below use.
    EXPECT_EQ(RaskARRPARMS(&p, 0, 2, sizes, steps, _G_Rask_HW_arrlo, 1), 0);

    RaskControlFail("RaskARRAYinit", 0, 1);
    EXPECT_LT(RaskARRAYinit(&out, plane.bytes.data(), &p), 0);
    EXPECT_EQ(RaskARRAYinit(&out, plane.bytes.data(), &p), 0);

    RaskControlFail("RaskARRAYsliceroi", 0, 1);
    EXPECT_LT(RaskARRAYsliceroi(&out, &a, &roi), 0);
    EXPECT_EQ(RaskARRAYsliceroi(&out, &a, &roi), 0);
}

} // namespace
