// Plate tracking of a principal plate recogniser: associates each image's
// detections with the open tracks and drives the caller's tracking callbacks
// and user-data functions in the order rask/kov.h gives.
//
// For every detection of an image, in order:
//   1. the detection becomes a per-image result with user data of its own
//      (duplicate function, or one more reference to the image's user data
//      when DYNAMIC_WITH_DUPLICATE is 0), and the init callback is called;
//   2. when it continues an open track, the track's record takes the new
//      consensus of its readings and the latest position, the result is
//      merged into the track (superposition, a = track, b = result), a
//      better sighting than the track's best so far is a best-frame call
//      (a takes b's frame), and the result is discarded: fini callback, then
//      its user data is released;
//   3. otherwise the result becomes a new track and keeps its user data.
// Association (plate_association.h): a detection continues the track whose
// predicted position, reading and box it matches best, within a gate that
// scales with the plate's size and the time since the track was last seen;
// pairs are taken cheapest first, each track and each detection at most once.
//
// A track unseen for DYNAMIC_DURATION_WITHOUT_ACCESS microseconds ends before
// the image's detections are associated, so a plate that comes back after
// that starts a new track. After each image the tracker answers the results
// of every track it held, ended ones flagged RASK_RESULT_F_ENDED, each with
// its own user-data reference; then each ended track gets the fini callback
// and gives up its user data. Flushing ends every track the same way.
//
// Owned by its recogniser and used by the recogniser's thread only.
#pragma once

#include "kov_settings.h"
#include "plate_detection.h"
#include "plate_track.h"
#include "user_data_ref.h"

#include "rask/kov.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rask_internal {

// A result as an ensemble hands it out: a copy of the record as it was when
// the ensemble was made, and a reference to its user data.
struct result_snapshot {
    std::unique_ptr<rask_result_info> info;
    user_data_ref udata;
};

class plate_tracker {
public:
    plate_tracker() = default;
    plate_tracker(const plate_tracker&) = delete;
    plate_tracker& operator=(const plate_tracker&) = delete;
    // Tracks still open are discarded without an ensemble: fini callback and
    // release of their user data, with the callbacks of `settings`.
    void discard(const kov_settings& settings) noexcept;
    ~plate_tracker();

    // One image taken at `ts`, the `frameNo`-th handed to the recogniser,
    // with the caller's context `image` (may be null: results without user
    // data) and the detections that passed the recogniser's filters. Fills
    // `results` (cleared first). Throws std::bad_alloc; references taken so
    // far are then given back, and tracks found ended stay to end with the
    // next call.
    void process(const kov_settings& settings, uint64_t ts, uint32_t frameNo, const rask_ucontext* image,
                 const std::vector<plate_detection>& detections, std::vector<result_snapshot>& results);

    // Ends every track; fills `results` as process does.
    void flush(const kov_settings& settings, std::vector<result_snapshot>& results);

    size_t openTracks() const noexcept { return mTracks.size(); }

private:
    void continueTrack(const kov_settings& settings, plate_track& track, const plate_detection& detection,
                       uint64_t ts, rask_result_info& result);
    void startTrack(plate_track& track, uint64_t ts, const plate_detection& detection,
                    std::unique_ptr<rask_result_info> result, user_data_ref udata);
    void answer(const kov_settings& settings, std::vector<result_snapshot>& results);

    std::vector<std::unique_ptr<plate_track>> mTracks; // ascending id
    uint64_t mNextId = 1;
};

} // namespace rask_internal
