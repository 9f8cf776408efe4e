/*
 * Tests the make/model/class track blob. A builder from the factory takes three texts and three
 * confidences through setup(), and build() turns them into a blob whose reader gives them back,
 * with timestamp 500, ref "frame-ref" and format "MMR/TRACK" fixed when the builder was created.
 * The tests check that null texts read back as empty strings, that confidences pass through
 * unchanged, that a setup with all three texts null is refused and keeps earlier values, that the
 * last accepted setup wins, and that build() leaves the builder empty.
 */
#include "../blob_probe.h"

#include "tarvo/mmr_track_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"

#include <plenar_testing/log_capture.h>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;

class MmrTrack : public BlobTest {
protected:
    // Queries the fixture's factory for its track face by name and wraps a new builder, so each
    // table row and each test starts from an empty builder.
    destroyable_ptr<blob_builder_like> newBuilder()
    {
        auto* tracks = face<Tarvo::mmr_track_factory_like>(factory.get(), "mmr_track_factory_like");
        return destroyable_ptr<blob_builder_like>(tracks->createMmrTrackBuilder(500, "frame-ref", "MMR/TRACK"));
    }

    // Made once per fixture; newBuilder relies on it already holding the factory.
    destroyable_ptr<Tarvo::destroyable_like> factory{Tarvo::Support::BlobCreateMmrTrackFactory()};
};

TEST_F(MmrTrack, SetupThenReadBack)
{
    struct row {
        const char* name;
        const char* make;
        const char* model;
        const char* vehicleClass;
        float confidences[3];
        // Texts expected back: a null input reads back as "", so only this column differs from the
        // inputs, and each confidence is expected back exactly as given.
        const char* expected[3];
    };
    // The "negative confidence kept" row shows no clamping: -1.0 and 2.5 come back as given, and
    // -0.0 passes EXPECT_EQ because it compares equal to 0.0.
    const row rows[] = {
        {"all given", "Skoda", "Octavia", "car", {0.8f, 0.7f, 0.9f}, {"Skoda", "Octavia", "car"}},
        {"only class", nullptr, nullptr, "car", {0, 0, 0.9f}, {"", "", "car"}},
        {"only make", "Volvo", nullptr, nullptr, {0.5f, 0, 0}, {"Volvo", "", ""}},
        {"negative confidence kept", "A", "B", "C", {-1.0f, 2.5f, -0.0f}, {"A", "B", "C"}},
        {"empty texts are texts", "", "", "", {0, 0, 0}, {"", "", ""}},
    };
    for (const auto& r : rows) {
        auto builder = newBuilder();
        auto* setup = builderFace<Tarvo::mmr_track_builder_like>(builder.get(), "mmr_track_builder_like");
        // ASSERT_EQ inside the loop stops the whole test at the first failing row, and the
        // streamed name says which row it was.
        ASSERT_EQ(setup->setup(r.make, r.model, r.vehicleClass, r.confidences[0], r.confidences[1], r.confidences[2]),
                  Tarvo::kS_OK)
            << r.name;
        // own() takes over the reference build() handed out, so the blob is released at the end of
        // each iteration.
        blob_ptr track = own(builder->build());
        EXPECT_EQ(track->getTs(), 500u);
        EXPECT_STREQ(track->getRef(), "frame-ref");
        EXPECT_STREQ(track->getFormat(), "MMR/TRACK");
        auto* reader = embeddedReader<Tarvo::mmr_track_reader_like>(track.get(), "mmr_track_reader_like");
        ASSERT_NE(reader, nullptr);
        EXPECT_STREQ(reader->getMake(), r.expected[0]) << r.name;
        EXPECT_STREQ(reader->getModel(), r.expected[1]) << r.name;
        EXPECT_STREQ(reader->getClass(), r.expected[2]) << r.name;
        // Exact float comparison: the builder must store the confidences bit for bit, not
        // recompute them.
        EXPECT_EQ(reader->getMakeConfidence(), r.confidences[0]) << r.name;
        EXPECT_EQ(reader->getModelConfidence(), r.confidences[1]) << r.name;
        EXPECT_EQ(reader->getClassConfidence(), r.confidences[2]) << r.name;
    }
}

TEST_F(MmrTrack, AllNullTextsAreRefusedAndChangeNothing)
{
    auto builder = newBuilder();
    auto* setup = face<Tarvo::mmr_track_builder_like>(builder.get(), "mmr_track_builder_like");
    ASSERT_EQ(setup->setup("Skoda", "Fabia", "car", 0.1f, 0.2f, 0.3f), Tarvo::kS_OK);
    // Capture starts after the accepted setup, so the checked line can only come from the refused
    // call.
    plenar_testing::log_capture log;
    // Confidences of 9 are not the cause; the refusal comes from make, model and class all being
    // null, and the log names those three.
    EXPECT_EQ(setup->setup(nullptr, nullptr, nullptr, 9, 9, 9), Tarvo::kS_INVALID_PARAMS);
    EXPECT_TRUE(log.has(1, "setup", "fail: kS_INVALID_PARAMS (make, model, class)")) << log.dump();
    blob_ptr track = own(builder->build());
    auto* reader = face<Tarvo::mmr_track_reader_like>(track->createReader(), "mmr_track_reader_like");
    // "Fabia" and 0.3 survive from the first setup, showing the refused call changed nothing.
    EXPECT_STREQ(reader->getModel(), "Fabia");
    EXPECT_EQ(reader->getClassConfidence(), 0.3f);
}

TEST_F(MmrTrack, WithoutSetupTheBlobIsEmpty)
{
    auto builder = newBuilder();
    auto* setup = face<Tarvo::mmr_track_builder_like>(builder.get(), "mmr_track_builder_like");
    // The only setup is refused, so build() works from a builder that was never filled, giving
    // empty texts and zero confidences.
    EXPECT_EQ(setup->setup(nullptr, nullptr, nullptr, 1, 1, 1), Tarvo::kS_INVALID_PARAMS);
    blob_ptr track = own(builder->build());
    auto* reader = face<Tarvo::mmr_track_reader_like>(track->createReader(), "mmr_track_reader_like");
    EXPECT_STREQ(reader->getMake(), "");
    EXPECT_STREQ(reader->getModel(), "");
    EXPECT_STREQ(reader->getClass(), "");
    EXPECT_EQ(reader->getMakeConfidence(), 0.0f);
    EXPECT_EQ(reader->getModelConfidence(), 0.0f);
    EXPECT_EQ(reader->getClassConfidence(), 0.0f);
}

TEST_F(MmrTrack, LastSetupCountsAndBuildEmptiesTheBuilder)
{
    auto builder = newBuilder();
    auto* setup = face<Tarvo::mmr_track_builder_like>(builder.get(), "mmr_track_builder_like");
    setup->setup("First", "One", "van", 0.1f, 0.1f, 0.1f);
    // The null model replaces "One" with an empty model, so setup overwrites all six values rather
    // than merging with the earlier call.
    setup->setup("Second", nullptr, "truck", 0.2f, 0.3f, 0.4f);
    blob_ptr first = own(builder->build());
    auto* reader = face<Tarvo::mmr_track_reader_like>(first->createReader(), "mmr_track_reader_like");
    EXPECT_STREQ(reader->getMake(), "Second");
    EXPECT_STREQ(reader->getModel(), "");
    EXPECT_STREQ(reader->getClass(), "truck");
    EXPECT_EQ(reader->getModelConfidence(), 0.3f);

    blob_ptr second = own(builder->build()); // texts moved out with the first blob
    // Ref and format left with the first blob too, so the second blob has empty ones.
    EXPECT_STREQ(second->getRef(), "");
    EXPECT_STREQ(second->getFormat(), "");
    auto* again = face<Tarvo::mmr_track_reader_like>(second->createReader(), "mmr_track_reader_like");
    EXPECT_STREQ(again->getMake(), "");
    // The first blob's reader still reads "Second" after the second build, so the two blobs do not
    // share texts.
    EXPECT_STREQ(reader->getMake(), "Second"); // the first blob is untouched
}

} // namespace
