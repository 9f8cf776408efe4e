/*
 * Tests the speed track blob. For each row a new builder from the speed-track factory (timestamp
 * 11, ref "r", format "SPEED") gets zero or more setup() calls. The built blob's reader must
 * report 0.0 when setup never ran, and otherwise the last speed given, negative values included.
 */
#include "../blob_probe.h"

#include "tarvo/speedcam_track_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"

#include <vector>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;

using SpeedcamTrack = BlobTest;

TEST_F(SpeedcamTrack, SpeedIsZeroUntilSetAndTheLastSetupCounts)
{
    destroyable_ptr<Tarvo::destroyable_like> factory(Tarvo::Support::BlobCreateSpeedcamTrackFactory());
    auto* tracks = face<Tarvo::speedcam_track_factory_like>(factory.get(), "speedcam_track_factory_like");
    struct row {
        std::vector<double> setups;
        double expected;
    };
    // Rows: no setup gives 0.0, one setup of 87.5 gives 87.5, and 50.0 then -3.25 gives -3.25,
    // kept without clamping.
    const row rows[] = {{{}, 0.0}, {{87.5}, 87.5}, {{50.0, -3.25}, -3.25}};
    for (const auto& r : rows) {
        destroyable_ptr<blob_builder_like> builder(tracks->createSpeedcamTrackBuilder(11, "r", "SPEED"));
        auto* setup = builderFace<Tarvo::speedcam_track_builder_like>(builder.get(), "speedcam_track_builder_like");
        for (double speed : r.setups)
            EXPECT_EQ(setup->setup(speed), Tarvo::kS_OK);
        blob_ptr track = own(builder->build());
        auto* reader = embeddedReader<Tarvo::speedcam_track_reader_like>(track.get(), "speedcam_track_reader_like");
        EXPECT_EQ(reader->getSpeed(), r.expected);
    }
}

} // namespace
