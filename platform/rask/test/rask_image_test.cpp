// Counted images of the recognition library stand-in: layout, references,
// refusals, fault points, and references taken and dropped from many threads.
#include "rask/rask_control.h"
#include "rask/rask_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class RaskImageTest : public ::testing::Test {
protected:
    void SetUp() override { mLiveAtStart = RaskControlLiveImages(); }
    void TearDown() override
    {
        RaskControlClearFaults();
        EXPECT_EQ(RaskControlLiveImages(), mLiveAtStart);
    }

    int64_t mLiveAtStart = 0;
};

struct layout_case {
    int64_t width;
    int64_t height;
    int32_t bitsPerPixel;
    uint64_t stride;
    uint64_t neededBytes; // what a frame of this kind lays into the buffer
};

// The frame kinds the builders lay out: grey, Y,U,V and Y+UV at common and odd
// sizes. The needed size follows the builders' geometry.
const layout_case kLayouts[] = {
    {1920, 1080, 8, 1920, 1920u * 1080u},                          // grey
    {1922, 1080, 8, 1924, 1924u * 1080u},                          // grey, stride padded
    {1920, 1080, 12, 1920, 1920u * 1080u + 2u * 960u * 540u},      // I420
    {1922, 1081, 12, 1924, 1924u * 1081u + 2u * 962u * 541u},      // I420, odd, chroma rounded up
    {1280, 720, 12, 1280, 1280u * (720u + 360u)},                  // NV12
    {1281, 721, 12, 1284, 1284u * (721u + 361u)},                  // NV12, odd
    {1920, 1080, 16, 1920, 1920u * 1080u + 2u * 960u * 1080u},     // 4:2:2 planar
    {1280, 720, 16, 1280, 1280u * (720u + 720u)},                  // NV16
    {1920, 1080, 11, 1920, 1920u * (1080u + 540u)},                // Y+UV, chroma a quarter wide: rows still full
    {3, 2, 11, 4, 4u * (2u + 1u)},                                 // Y+UV 3x2 with 1x1 chroma
    {1920, 1080, 24, 1920, 3u * 1920u * 1080u},                    // 4:4:4 planar
    {1, 1, 8, 4, 4},
    {3, 1, 24, 4, 12},
};

TEST_F(RaskImageTest, LayoutFitsEveryFrameKind)
{
    for (const auto& c : kLayouts) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " bpp " << c.bitsPerPixel);
        rask_image* image = RaskImageCreate(c.width, c.height, c.bitsPerPixel, 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->flags, RASK_IMAGE_COUNTED);
        EXPECT_EQ(image->width, static_cast<uint64_t>(c.width));
        EXPECT_EQ(image->height, static_cast<uint64_t>(c.height));
        EXPECT_EQ(image->depth, c.bitsPerPixel);
        ASSERT_NE(image->data, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image->data) % 64, 0u);

        rask_image_info info{};
        ASSERT_EQ(RaskControlImageInfo(image, &info), 0);
        EXPECT_EQ(info.stride, c.stride);
        EXPECT_EQ(RASK_IMAGE_ROW_STRIDE(c.width), c.stride);
        EXPECT_GE(info.capacity, c.neededBytes);
        EXPECT_EQ(info.bits_per_pixel, c.bitsPerPixel);
        EXPECT_EQ(info.references, 1u);

        // The whole buffer is writable (ASan checks the bounds).
        std::memset(image->data, 0x5a, info.capacity);
        EXPECT_EQ(RaskImageRelease(image, 0, 0), 0);
    }
}

TEST_F(RaskImageTest, RefusesBadArguments)
{
    const struct {
        int64_t width, height;
        int32_t bitsPerPixel;
    } kBad[] = {{0, 10, 8}, {10, 0, 8}, {-1, 10, 8}, {10, -5, 8}, {10, 10, 0}, {10, 10, -12}, {10, 10, 1025}};
    for (const auto& c : kBad)
        EXPECT_EQ(RaskImageCreate(c.width, c.height, c.bitsPerPixel, 0), nullptr) << c.width << "x" << c.height << " bpp " << c.bitsPerPixel;
    EXPECT_EQ(RaskControlLiveImages(), mLiveAtStart);
}

TEST_F(RaskImageTest, CountsReferencesAndFreesOnLastRelease)
{
    const uint64_t createdBefore = RaskControlImagesCreated();
    rask_image* image = RaskImageCreate(64, 48, 12, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(RaskControlImagesCreated(), createdBefore + 1);
    EXPECT_EQ(RaskControlLiveImages(), mLiveAtStart + 1);

    ASSERT_EQ(RaskImageRetain(image, 0), 0);
    ASSERT_EQ(RaskImageRetain(image, 0), 0);
    rask_image_info info{};
    ASSERT_EQ(RaskControlImageInfo(image, &info), 0);
    EXPECT_EQ(info.references, 3u);

    EXPECT_EQ(RaskImageRelease(image, 0, 0), 0);
    EXPECT_EQ(RaskImageRelease(image, 0, 0), 0);
    EXPECT_EQ(RaskControlLiveImages(), mLiveAtStart + 1);
    EXPECT_EQ(RaskImageRelease(image, 0, 0), 0);
    EXPECT_EQ(RaskControlLiveImages(), mLiveAtStart);
}

TEST_F(RaskImageTest, CallersRecordIsNeverCounted)
{
    uint8_t pixels[12] = {};
    rask_image record{0, 4, 3, 8, pixels};
    rask_image_info info{};
    EXPECT_EQ(RaskImageRetain(&record, 0), -1);
    EXPECT_EQ(RaskImageRelease(&record, 0, 0), -1);
    EXPECT_EQ(RaskControlImageInfo(&record, &info), -1);
    EXPECT_EQ(RaskImageRetain(nullptr, 0), -1);
    EXPECT_EQ(RaskImageRelease(nullptr, 0, 0), -1);
}

TEST_F(RaskImageTest, FaultPointFailsChosenCalls)
{
    RaskControlFail("RaskImageCreate", 1, 2);
    rask_image* first = RaskImageCreate(8, 8, 8, 0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(RaskImageCreate(8, 8, 8, 0), nullptr);
    EXPECT_EQ(RaskImageCreate(8, 8, 8, 0), nullptr);
    rask_image* fourth = RaskImageCreate(8, 8, 8, 0);
    EXPECT_NE(fourth, nullptr);

    RaskControlFail("RaskImageCreate", 0, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RaskImageCreate(8, 8, 8, 0), nullptr);
    RaskControlFail("RaskImageCreate", 0, 0);
    rask_image* after = RaskImageCreate(8, 8, 8, 0);
    EXPECT_NE(after, nullptr);

    RaskControlFail("SomethingElse", 0, -1);
    EXPECT_EQ(RaskControlCheckFault("SomethingElse"), 1);
    EXPECT_EQ(RaskControlCheckFault("RaskImageCreate"), 0);
    RaskControlClearFaults();
    EXPECT_EQ(RaskControlCheckFault("SomethingElse"), 0);

    for (rask_image* image : {first, fourth, after})
        RaskImageRelease(image, 0, 0);
}

// Many threads share one image, each taking and dropping references while
// reading the pixels the creator wrote; the last release frees it once.
TEST_F(RaskImageTest, ConcurrentRetainRelease)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    rask_image* image = RaskImageCreate(16, 16, 8, 0);
    ASSERT_NE(image, nullptr);
    std::memset(image->data, 7, 16 * 16);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        RaskImageRetain(image, 0); // one reference per thread, handed over
        threads.emplace_back([image] {
            unsigned sum = 0;
            for (int i = 0; i < kRounds; ++i) {
                RaskImageRetain(image, 0);
                sum += image->data[i % 256];
                RaskImageRelease(image, 0, 0);
            }
            EXPECT_EQ(sum, 7u * kRounds);
            RaskImageRelease(image, 0, 0);
        });
    }
    RaskImageRelease(image, 0, 0); // the creator's reference
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(RaskControlLiveImages(), mLiveAtStart);
}

} // namespace
