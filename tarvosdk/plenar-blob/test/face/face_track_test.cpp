/*
 * Tests face tracks and face descriptors made by the face track factory. setupTrack stores an id,
 * a state, minimum, maximum and best timestamps, and one box that the reader's getBbox returns
 * only for the best timestamp. A later setupTrack replaces an earlier one, while state 0 is
 * refused with kS_INVALID_PARAMS and a log line and leaves the previous setup in place. The
 * descriptor builder resizes its bytes in place: shrinking keeps the leading bytes and growing
 * appends zeros.
 */
#include "../blob_probe.h"

#include "tarvo/face_descriptor_like.h"
#include "tarvo/face_track_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"

#include <plenar_testing/log_capture.h>

#include <vector>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;
using Tarvo::rect2_i16;

class FaceTrack : public BlobTest {
protected:
    // Queries the fixture's factory for its track factory name on each call; the pointer does not
    // own anything.
    Tarvo::face_track_factory_like* tracks()
    {
        return face<Tarvo::face_track_factory_like>(factory.get(), "face_track_factory_like");
    }

    destroyable_ptr<Tarvo::destroyable_like> factory{Tarvo::Support::BlobCreateFaceTrackFactory()};
};

TEST_F(FaceTrack, SetupAndBestFrameBox)
{
    destroyable_ptr<blob_builder_like> builder(tracks()->createFaceTrackBuilder(9, "r", "FACE/TRACK"));
    auto* setup = builderFace<Tarvo::face_track_builder_like>(builder.get(), "face_track_builder_like");
    const rect2_i16 box{10, 20, 110, 220};
    // Id 42, state 2, timestamps min 100, max 300 and best 250, then the box.
    ASSERT_EQ(setup->setupTrack(42, 2, 100, 300, 250, box), Tarvo::kS_OK);
    blob_ptr track = own(builder->build());
    auto* reader = embeddedReader<Tarvo::face_track_reader_like>(track.get(), "face_track_reader_like");
    EXPECT_EQ(reader->getId(), 42u);
    EXPECT_EQ(reader->getState(), 2);
    EXPECT_EQ(reader->getMinTs(), 100u);
    EXPECT_EQ(reader->getMaxTs(), 300u);
    EXPECT_EQ(reader->getBestTs(), 250u);

    struct row {
        std::uint64_t ts;
        bool found;
    };
    // Only the best timestamp 250 finds the box. A miss at 249, at min 100 or at 0 returns false
    // and leaves out at its -1 fill.
    for (const row r : {row{250, true}, row{249, false}, row{100, false}, row{0, false}}) {
        rect2_i16 out{-1, -1, -1, -1};
        EXPECT_EQ(reader->getBbox(r.ts, &out), r.found) << r.ts;
        EXPECT_EQ(out, (r.found ? box : rect2_i16{-1, -1, -1, -1})) << r.ts;
    }
    // A null output is refused even at the best timestamp.
    EXPECT_FALSE(reader->getBbox(250, nullptr));
}

TEST_F(FaceTrack, StateZeroIsRefusedAndTheLastAcceptedSetupCounts)
{
    destroyable_ptr<blob_builder_like> builder(tracks()->createFaceTrackBuilder(9, "r", "FACE/TRACK"));
    auto* setup = face<Tarvo::face_track_builder_like>(builder.get(), "face_track_builder_like");
    ASSERT_EQ(setup->setupTrack(1, 1, 10, 20, 15, rect2_i16{1, 1, 2, 2}), Tarvo::kS_OK);
    ASSERT_EQ(setup->setupTrack(2, 3, 30, 40, 35, rect2_i16{3, 3, 4, 4}), Tarvo::kS_OK);
    plenar_testing::log_capture log;
    // State 0 is refused, so the reader shows the second setup: id 2, state 3, and its box at best
    // timestamp 35.
    EXPECT_EQ(setup->setupTrack(5, 0, 50, 60, 55, rect2_i16{5, 5, 6, 6}), Tarvo::kS_INVALID_PARAMS);
    EXPECT_TRUE(log.has(1, "setupTrack", "fail: kS_INVALID_PARAMS (state)")) << log.dump();
    blob_ptr track = own(builder->build());
    auto* reader = face<Tarvo::face_track_reader_like>(track->createReader(), "face_track_reader_like");
    EXPECT_EQ(reader->getId(), 2u);
    EXPECT_EQ(reader->getState(), 3);
    rect2_i16 out{};
    EXPECT_TRUE(reader->getBbox(35, &out));
    EXPECT_EQ(out, (rect2_i16{3, 3, 4, 4}));
}

TEST_F(FaceTrack, DescriptorBytesResizeInPlace)
{
    destroyable_ptr<blob_builder_like> builder(tracks()->createFaceDescriptorBuilder(4, "r", "FACE/DESC"));
    auto* setup = builderFace<Tarvo::face_descriptor_builder_like>(builder.get(), "face_descriptor_builder_like");
    // The 99 fill shows that allocDescriptor writes a size of 0 before any setup.
    std::uint32_t size = 99;
    EXPECT_EQ(setup->allocDescriptor(&size), nullptr); // nothing yet
    EXPECT_EQ(size, 0u);

    ASSERT_EQ(setup->setupDescriptor(16), Tarvo::kS_OK);
    std::uint8_t* bytes = setup->allocDescriptor(&size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, 16u);
    for (std::uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    // Bytes 1 to 16 are cut to 1 to 8, then growing to 10 appends two zeros, giving {1..8, 0, 0}.
    ASSERT_EQ(setup->setupDescriptor(8), Tarvo::kS_OK);  // cuts the end off
    ASSERT_EQ(setup->setupDescriptor(10), Tarvo::kS_OK); // new bytes are zero
    EXPECT_NE(setup->allocDescriptor(nullptr), nullptr);

    blob_ptr descriptor = own(builder->build());
    auto* reader = embeddedReader<Tarvo::face_descriptor_reader_like>(descriptor.get(), "face_descriptor_reader_like");
    ASSERT_EQ(reader->getDescriptorSize(), 10u);
    const std::vector<std::uint8_t> read(reader->getDescriptor(), reader->getDescriptor() + 10);
    EXPECT_EQ(read, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
}

} // namespace
