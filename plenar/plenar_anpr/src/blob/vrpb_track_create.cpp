// Making track blobs: one observation list out of the track's two.
#include "tarvo/support/anpr_unit/blob/vrpb_track_create.h"

#include "tarvo/support/log.h"

#include <cstddef>
#include <vector>

namespace Tarvo::Support::AnprUnit {
namespace {

// Both lists in ascending time order. See Blob__CreateAnprTrack.
std::vector<vrp_static> _T_merge_observations(const std::vector<vrp_static>& primary,
                                              const std::vector<vrp_static>& secondary)
{
    std::vector<vrp_static> merged;
    if (primary.empty())
        return merged;
    merged.reserve(primary.size() + secondary.size());
    std::size_t next = 0; // first secondary observation not used yet
    for (const vrp_static& own : primary) {
        while (next < secondary.size() && secondary[next].ts < own.ts)
            merged.push_back(secondary[next++]);
        const vrp_static* best = &own;
        for (; next < secondary.size() && secondary[next].ts == own.ts; ++next) {
            if (secondary[next].weight > best->weight)
                best = &secondary[next];
        }
        merged.push_back(*best);
    }
    return merged;
}

} // namespace

vrpb_track* Blob__CreateAnprTrack(std::uint64_t ts, vrp_track track)
{
    std::vector<vrp_static> observations = _T_merge_observations(track.primary, track.secondary);
    // A 16-bit enumerator cannot reach further entries; kept, they would only
    // be handed out as some other entry once the position wrapped.
    if (observations.size() > vrpb_track::kMaxItems) {
        TARVO_LOG(kLOG_WARNING, "warn: observations dropped (ts:%lu, observations:%zu, max:%zu)", ts,
                  observations.size(), vrpb_track::kMaxItems);
        observations.erase(observations.begin() + vrpb_track::kMaxItems, observations.end());
    }
    if (track.alarms.size() > vrpb_track::kMaxAlarms) {
        TARVO_LOG(kLOG_WARNING, "warn: alarms dropped (ts:%lu, alarms:%zu, max:%zu)", ts, track.alarms.size(),
                  vrpb_track::kMaxAlarms);
        track.alarms.erase(track.alarms.begin() + vrpb_track::kMaxAlarms, track.alarms.end());
    }
    track.primary = std::move(observations);
    track.secondary = std::vector<vrp_static>();
    return new vrpb_track(ts, std::move(track));
}

} // namespace Tarvo::Support::AnprUnit
