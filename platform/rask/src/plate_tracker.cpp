/*
 * Runs the tracking of one recogniser. process ends stale tracks, pairs detections with open
 * tracks through AssociatePlates, and turns each detection into a per-image result with user data
 * and an init call. That result is either merged into its track (continueTrack) or opens a new one
 * (startTrack). answer copies every track's record into the caller's snapshots, then gives each
 * ended track its fini call and removes it. flush ends all tracks with snapshots, while discard
 * drops them without any.
 */
#include "plate_tracker.h"

#include "plate_association.h"
#include "plate_geometry.h"
#include "plate_result_record.h"

#include <algorithm>
#include <cstring>

namespace rask_internal {

namespace {

// The callbacks' own error record: callers may write into it, the library
// ignores what they write (rask/kov.h, "tracking callbacks").
struct scratch_error {
    char text[OBEL_ERROR_TEXT_SIZE] = {};
    obel_error record{0, 0, OBEL_ERROR_TEXT_SIZE, text};
};

void CallFini(const kov_settings& s, rask_result_info& r) noexcept
{
    if (s.finiCallback != nullptr) {
        scratch_error error;
        s.finiCallback(&r, nullptr, &error.record);
    }
}

// A higher reading confidence wins; on a tie the wider plate wins, e.g. 0.9 at width 120 beats a
// best of 0.9 at width 100.
bool Better(const plate_detection& d, const plate_box& box, const plate_track& t) noexcept
{
    const float confidence = d.readingConfidence();
    return confidence > t.bestConfidence || (confidence == t.bestConfidence && box.width() > t.bestWidth);
}

} // namespace

plate_tracker::~plate_tracker()
{
    // The owner normally discards with its callbacks first; whatever is left
    // still gives its user data back.
    mTracks.clear();
}

void plate_tracker::discard(const kov_settings& settings) noexcept
{
    for (auto& track : mTracks) {
        // Fini comes before the release, so the callback still sees valid user data.
        CallFini(settings, *track->info);
        track->udata.reset();
    }
    mTracks.clear();
}

void plate_tracker::continueTrack(const kov_settings& s, plate_track& track, const plate_detection& detection,
                                  uint64_t ts, rask_result_info& result)
{
    // The reading is voted in first, so the consensus written into the record includes it.
    track.votes.add(detection);
    rask_plate_info_spec& spec = track.info->spec;
    FillConsensus(spec, track.votes.consensus());
    std::memcpy(spec.quad, detection.quad, sizeof spec.quad);
    std::memcpy(spec.vehicle, detection.vehicle, sizeof spec.vehicle);

    const plate_box box = plate_box::OfQuad(detection.quad);
    // The last sighting moves to `previous` before `box` is replaced; predicted() extrapolates
    // from these two.
    track.previousBox = track.box;
    track.previousTs = track.seenTs;
    track.hasPrevious = true;
    track.box = box;
    track.seenTs = ts;

    scratch_error error;
    if (s.superpositionCallback != nullptr)
        s.superpositionCallback(track.info.get(), &result, nullptr, &error.record);
    // Better compares against the old best, which is updated only below; it runs after
    // superposition.
    if (Better(detection, box, track)) {
        if (s.bestframeCallback != nullptr)
            s.bestframeCallback(track.info.get(), &result, nullptr, &error.record);
        // The result's best_ts and frame number are copied after the callback has had them.
        spec.best_ts = result.spec.best_ts;
        spec.best_frame_no = result.spec.best_frame_no;
        track.bestConfidence = detection.readingConfidence();
        track.bestWidth = box.width();
    }
}

void plate_tracker::startTrack(plate_track& track, uint64_t ts, const plate_detection& detection,
                               std::unique_ptr<rask_result_info> result, user_data_ref udata)
{
    track.id = result->spec.track_id;
    track.info = std::move(result);
    track.udata = std::move(udata);
    track.votes.add(detection);
    FillConsensus(track.info->spec, track.votes.consensus());
    track.box = plate_box::OfQuad(detection.quad);
    track.seenTs = ts;
    track.bestConfidence = detection.readingConfidence();
    track.bestWidth = track.box.width();
}

void plate_tracker::process(const kov_settings& s, uint64_t ts, uint32_t frameNo, const rask_ucontext* image,
                            const std::vector<plate_detection>& detections, std::vector<result_snapshot>& results)
{
    results.clear();
    for (auto& track : mTracks) {
        // The subtraction is unsigned, so a `ts` earlier than seenTs wraps to a large value and
        // also ends the track.
        if (ts - track->seenTs >= s.durationWithoutAccess)
            track->ended = true;
    }

    const std::vector<plate_match> matches = AssociatePlates(ts, mTracks, detections);
    // This maps each detection index to the track it continues. The pointers stay valid through
    // push_back because tracks live behind unique_ptr.
    std::vector<plate_track*> continued(detections.size(), nullptr);
    for (const plate_match& m : matches)
        continued[m.detection] = mTracks[m.track].get();
    // Room for every new track up front, so that once a result has had its
    // init callback, keeping it cannot fail.
    mTracks.reserve(mTracks.size() + detections.size());

    for (size_t d = 0; d < detections.size(); ++d) {
        const plate_detection& detection = detections[d];
        auto result = std::make_unique<rask_result_info>();
        // Both records are allocated before any user-data reference is taken, so an allocation
        // failure here leaves no reference to give back.
        std::unique_ptr<plate_track> fresh;
        if (continued[d] == nullptr)
            fresh = std::make_unique<plate_track>();

        user_data_ref udata;
        // A skipped detection consumes no track id.
        if (image != nullptr && !user_data_ref::ForResult(*image, s.withDuplicate != 0, udata))
            continue; // no user data for it: the sighting is lost, as on a failed read
        std::memset(result.get(), 0, sizeof *result);
        result->kind = RASK_RESULT_INFO_KIND;
        FillReading(result->spec, detection);
        // New ids come from mNextId and new tracks are appended, which keeps mTracks in ascending
        // id order.
        result->spec.track_id = continued[d] != nullptr ? continued[d]->id : mNextId++;
        result->spec.udata = udata.get();
        result->spec.best_ts = ts;
        result->spec.best_frame_no = frameNo;

        if (s.initCallback != nullptr) {
            scratch_error error;
            s.initCallback(result.get(), nullptr, &error.record);
        }
        if (continued[d] != nullptr) {
            continueTrack(s, *continued[d], detection, ts, *result);
            // Fini comes before the user data is released, as for ended tracks.
            CallFini(s, *result);
            udata.reset();
        } else {
            startTrack(*fresh, ts, detection, std::move(result), std::move(udata));
            mTracks.push_back(std::move(fresh));
        }
    }
    answer(s, results);
}

void plate_tracker::flush(const kov_settings& s, std::vector<result_snapshot>& results)
{
    results.clear();
    for (auto& track : mTracks)
        track->ended = true;
    answer(s, results);
}

void plate_tracker::answer(const kov_settings& s, std::vector<result_snapshot>& results)
{
    results.reserve(mTracks.size());
    for (const auto& track : mTracks) {
        // Flags are rewritten on every answer, so only the ended state ever shows.
        track->info->spec.flags = track->ended ? RASK_RESULT_F_ENDED : 0u;
        result_snapshot snapshot;
        snapshot.info = std::make_unique<rask_result_info>(*track->info);
        // Each snapshot holds its own reference, independent of the track's, which ended tracks
        // give up below.
        snapshot.udata = track->udata.retained();
        results.push_back(std::move(snapshot));
    }

    // This compacts in place, so the open tracks keep their order.
    auto kept = mTracks.begin();
    for (auto& track : mTracks) {
        if (track->ended) {
            CallFini(s, *track->info);
            track->udata.reset();
        } else {
            *kept++ = std::move(track);
        }
    }
    mTracks.erase(kept, mTracks.end());
}

} // namespace rask_internal
