// The four builder entry points behind the factory's video face: which
// formats each accepts, and refusals of missing texts without an exception.
#include "frame_testing.h"

#include "plenar_testing/log_capture.h"

#include <string>

namespace {

using namespace frame_testing;
using namespace Tarvo::Support::Internal;

// Pairs a create function with the operation name its log lines use and the face its builders
// answer.
struct entry {
    create_fn create;
    const char* operation;
    const char* builderName;
};

// The order matters: format cases pick entries by index, and MissingTextsAreRefusedWithoutThrowing
// pairs entry i with kFormats[i].
const entry kEntries[] = {
    {CreatePlanarVideoFrameBuilder, "createPlanarVideoFrameBuilder", "planar_y_video_frame_builder_like"},
    {CreatePlanarVideoFrameBuilder2, "createPlanarVideoFrameBuilder2", "planar_y_uv_video_frame_builder_like"},
    {CreatePlanarVideoFrameBuilder3, "createPlanarVideoFrameBuilder3", "planar_y_u_v_video_frame_builder_like"},
    {CreateBgrFrameBuilder, "createBgrFrameBuilder", "bgr_frame_builder_like"},
};

class VideoFrameBuilderCreateTest : public FrameTest {
protected:
    plenar_testing::log_capture mLog;
};

// The grey and Y,UV entries accept any text, including an empty one. The Y,U,V and BGR entries
// accept only their exact text, so a trailing space or lowercase letters are refused, logged at
// level 1 with the format.
TEST_F(VideoFrameBuilderCreateTest, FormatsEachKindAccepts)
{
    struct format_case {
        std::size_t entry;
        const char* format;
        bool accepted;
    };
    const format_case kCases[] = {
        {0, "FRAME/GREY", true},  {0, "FRAME/I420", true}, {0, "", true},           {1, "FRAME/NV12", true},
        {1, "whatever", true},    {2, "FRAME/I420", true}, {2, "FRAME/BGR", false}, {2, "FRAME/I420 ", false},
        {2, "FRAME", false},      {3, "FRAME/BGR", true},  {3, "FRAME/I420", false}, {3, "frame/bgr", false},
    };
    for (const auto& c : kCases) {
        const entry& e = kEntries[c.entry];
        SCOPED_TRACE(testing::Message() << e.operation << " \"" << c.format << "\"");
        mLog.clear();
        builder_ptr builder = make(e.create, c.format);
        EXPECT_EQ(static_cast<bool>(builder), c.accepted);
        if (c.accepted) {
            EXPECT_NE(builder->queryLike(e.builderName), nullptr);
            EXPECT_EQ(mLog.lines().size(), 0u) << mLog.dump();
        } else {
            EXPECT_TRUE(mLog.has(1, e.operation, std::string("fail: kS_UNSUPPORTED (format:") + c.format + ")"))
                << mLog.dump();
        }
    }
}

// A missing text would otherwise throw from the string copy, through the
// factory and into the host.
TEST_F(VideoFrameBuilderCreateTest, MissingTextsAreRefusedWithoutThrowing)
{
    // Each format is one its entry accepts, so the only reason for refusal is the null text.
    const char* const kFormats[] = {"FRAME/GREY", "FRAME/NV12", "FRAME/I420", "FRAME/BGR"};
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const entry& e = kEntries[i];
        SCOPED_TRACE(e.operation);
        mLog.clear();
        // A non-null sentinel makes the null check below fail if create threw or left the variable
        // unset.
        Tarvo::blob_builder_like* builder = reinterpret_cast<Tarvo::blob_builder_like*>(1);
        EXPECT_NO_THROW(builder = e.create(1, nullptr, kFormats[i]));
        EXPECT_EQ(builder, nullptr);
        EXPECT_TRUE(mLog.has(1, e.operation, "fail: kS_INVALID_PARAMS (aRef)")) << mLog.dump();

        mLog.clear();
        builder = reinterpret_cast<Tarvo::blob_builder_like*>(1);
        EXPECT_NO_THROW(builder = e.create(1, "cam", nullptr));
        EXPECT_EQ(builder, nullptr);
        EXPECT_TRUE(mLog.has(1, e.operation, "fail: kS_INVALID_PARAMS (aFormat)")) << mLog.dump();
    }
}

} // namespace
