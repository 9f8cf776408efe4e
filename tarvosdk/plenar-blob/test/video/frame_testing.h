// Test kit for the video frames: a fixture that checks every frame and every
// recognition library image made in a test is gone at its end, owning handles
// for builders and frames, and the four ways to make a builder as data.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/blob/video/video_frame_builder_create.h"

#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace frame_testing {

using Tarvo::Support::blob_ptr;
using builder_ptr = Tarvo::Support::destroyable_ptr<Tarvo::blob_builder_like>;
using create_fn = Tarvo::blob_builder_like* (*)(std::uint64_t, const char*, const char*) noexcept;

// Starts and ends with no live blob and no live image: every reference taken
// was given back, none twice. Checked in the destructor, after the members of
// derived fixtures are gone.
class FrameTest : public ::testing::Test {
protected:
    FrameTest()
    {
        EXPECT_EQ(mBlobsAtStart, 0) << "an earlier test left blobs alive";
        EXPECT_EQ(mImagesAtStart, 0) << "an earlier test left images alive";
    }
    ~FrameTest() override
    {
        RaskControlClearFaults();
        EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), 0) << "a frame reference leaked or was lost";
        EXPECT_EQ(RaskControlLiveImages(), 0) << "an image reference leaked or was lost";
    }

    long mBlobsAtStart = Tarvo::Support::Internal::BlobLiveCount();
    int64_t mImagesAtStart = RaskControlLiveImages();
};

inline builder_ptr make(create_fn create, const char* format, std::uint64_t ts = 1000, const char* ref = "cam-1")
{
    return builder_ptr(create(ts, ref, format));
}

// Takes over the reference build() handed out.
inline blob_ptr own(Tarvo::blob_like* blob)
{
    return blob_ptr::adopt(blob);
}

template <class Face, class Object>
Face* face(Object* object, const char* name)
{
    return static_cast<Face*>(object->queryLike(name));
}

inline uint32_t References(const rask_image* image)
{
    rask_image_info info{};
    EXPECT_EQ(RaskControlImageInfo(image, &info), 0);
    return info.references;
}

} // namespace frame_testing
