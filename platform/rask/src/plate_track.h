// One plate track of a recogniser: the result that stands for it (its record
// and its user data), the votes of its readings, and where and when it was
// last seen.
//
// The track's user data is the one its first per-image result got; later
// sightings are merged into it through the superposition callback. The
// track holds one reference to it until the track ends. Owned by the
// tracker; used on the recogniser's thread only.
#pragma once

#include "plate_geometry.h"
#include "reading_votes.h"
#include "user_data_ref.h"

#include "rask/kov.h"

#include <cstdint>
#include <memory>

namespace rask_internal {

struct plate_track {
    uint64_t id = 0;
    std::unique_ptr<rask_result_info> info; // what callbacks and ensembles see
    user_data_ref udata;
    reading_votes votes;

    plate_box box;          // latest sighting
    uint64_t seenTs = 0;
    plate_box previousBox;  // the sighting before, for the motion estimate
    uint64_t previousTs = 0;
    bool hasPrevious = false;

    float bestConfidence = 0.0f; // the best sighting so far: its reading
    double bestWidth = 0.0;      // confidence, then its plate width

    bool ended = false;

    // Where the plate should be at `ts` if it keeps moving as between its
    // last two sightings.
    plate_box predicted(uint64_t ts) const noexcept
    {
        if (!hasPrevious || seenTs <= previousTs || ts <= seenTs)
            return box;
        const double dt = static_cast<double>(seenTs - previousTs);
        const double ahead = static_cast<double>(ts - seenTs) / dt;
        return box.shifted((box.centreX() - previousBox.centreX()) * ahead,
                           (box.centreY() - previousBox.centreY()) * ahead);
    }
};

} // namespace rask_internal
