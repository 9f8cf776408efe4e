// Track reporting from one recogniser result.
#include "track_reporting.h"

#include "result_text.h"

#include "tarvo/anpr_states.h"
#include "tarvo/support/log.h"

#include <cmath>
#include <utility>

namespace Tarvo::Support::AnprUnit {
namespace {

constexpr const char* kFunction = "unpackEnsemble";
// The bit that marks a track as ended; it is ORed into every state whose result carries the ended
// flag.
constexpr std::uint8_t kFinalBit = Tarvo::kAnprTrackFinal;

// A new track, by [confirmed][ended]: confirmed once the reading held for
// size_min results in a row.
constexpr track_step kNewTrack[2][2] = {
    {{Tarvo::kAnprTrackNew, track_report::none}, {kFinalBit | Tarvo::kAnprTrackNew, track_report::final}},
    {{Tarvo::kAnprTrackStarted, track_report::start}, {kFinalBit | Tarvo::kAnprTrackStarted, track_report::final}},
};

// A started track, by [ended].
constexpr track_step kStartedTrack[2] = {{Tarvo::kAnprTrackRunning, track_report::none},
                                         {kFinalBit | Tarvo::kAnprTrackRunning, track_report::final}};

// Runs only for final reports. The length counts both lists: 3 primary and 2 secondary
// observations with size_min 6 are refused.
bool _T_final_allowed(const rask_plate_info_spec& spec, const spec_udata& udata, const track_rules& rules)
{
    const std::size_t length = udata.primary.size() + udata.secondary.size();
    if (length < rules.size_min) {
        TARVO_LOG_AS(kFunction, kLOG_INFO, "done: skip track (valid-lost, len:%d, min-len:%d)",
                     static_cast<int>(length), static_cast<int>(rules.size_min));
        return false;
    }
    const float confidence = spec.confidence;
    // A NaN compares false against any bound, so without the isnan test it would pass the minimum.
    if (std::isnan(confidence) || confidence < static_cast<float>(rules.validity_min)) {
        TARVO_LOG_AS(kFunction, kLOG_INFO, "done: skip track (confidence:%f)", static_cast<double>(confidence));
        return false;
    }
    return true;
}

} // namespace

track_step _T_track_step(std::uint8_t state, std::uint8_t repeat, std::uint32_t flags,
                         std::uint16_t size_min) noexcept
{
    const bool ended = (flags & RASK_RESULT_F_ENDED) != 0;
    // The first index is the comparison, 0 or 1. For example, repeat 4 with size_min 3, not ended,
    // gives kNewTrack[1][0]: state started, with a start report.
    if (state == Tarvo::kAnprTrackNew)
        return kNewTrack[repeat >= size_min][ended];
    if (state == Tarvo::kAnprTrackStarted)
        return kStartedTrack[ended];
    if (ended)
        return {static_cast<std::uint8_t>(state | kFinalBit), track_report::final};
    // A state that already carries the final bit gives a final report on every later meeting, even
    // while running.
    return {state, (state & kFinalBit) != 0 ? track_report::final : track_report::none};
}

void _T_report_track(const rask_plate_info_spec& spec, spec_udata& udata, const track_rules& rules,
                     engine_tracks& tracks)
{
    const track_step step = _T_track_step(udata.state, udata.repeat, spec.flags, rules.size_min);
    // The state is stored before the checks, so a refused final report still leaves the track
    // final, and later meetings ask for final again.
    udata.state = step.state;
    switch (step.report) {
    case track_report::none:
        return;
    case track_report::start:
        updateTrackList(spec, udata, rules.ref, tracks);
        return;
    case track_report::final:
        if (_T_final_allowed(spec, udata, rules))
            updateTrackList(spec, udata, rules.ref, tracks);
        return;
    }
}

void updateTrackList(const rask_plate_info_spec& spec, spec_udata& udata, std::uint8_t ref, engine_tracks& tracks)
{
    // Reads the state _T_report_track stored just before, not the one the result came in with.
    const bool final = Tarvo::AnprTrackIsFinal(udata.state);
    vrp_track track;
    track.frame = udata.frame;
    track.text = _T_result_text(spec);
    track.template_code = spec.template_code;
    track.confidence = spec.confidence;
    track.stat = udata.state;
    track.engine_ref = ref;
    // A start report copies the lists, so the user data keeps its observations and goes on
    // collecting them.
    if (!final) {
        track.primary = udata.primary;
        track.secondary = udata.secondary;
    }
    // Everything that can fail is done before a final track takes the lists
    // over, so an allocation failure loses no observation.
    vrp_track& slot = tracks.emplace_back();
    // emplace_back and the move are the steps that may fail; until they succeed, the user data is
    // untouched.
    slot = std::move(track);
    if (final) {
        // Swapping with the moved-from lists leaves the user data holding their contents, and the
        // track holding the observations.
        slot.primary.swap(udata.primary);
        slot.secondary.swap(udata.secondary);
    }
}

} // namespace Tarvo::Support::AnprUnit
