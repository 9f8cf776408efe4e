// Track reporting: when a recogniser result makes the adapter report its
// track, as a start or as a final track.
//
// The reporting state lives in the result's user data (spec_udata::state)
// and moves on each time the result is met in an ensemble:
//
//   state      condition                                 new state  report
//   0          repeat <  size_min, track ended           4          final
//   0          repeat <  size_min, running               0          -
//   0          repeat >= size_min, track ended           5          final
//   0          repeat >= size_min, running               1          start
//   1          track ended                               7          final
//   1          running                                   3          -
//   other      track ended                               state|4    final
//   other      running, bit 4 set                        state      final
//   other      running, bit 4 clear                      state      -
//
// ("repeat": how many times in a row the result kept its text; "ended": the
// result's flags carry RASK_RESULT_F_ENDED.) The new state is stored before
// the report. A start report is always made; a final report is refused, at
// level 3 under "unpackEnsemble", for a track with fewer observations than
// size_min ("valid-lost") and for a confidence below validity_min or not a
// number.
//
// updateTrackList appends the track: the user data's best frame (one more
// reference), the result's text, template and confidence, the state as the
// track's `stat`, the adapter's `ref`, and both observation lists - moved out
// of the user data for a final track (nothing more will be reported from
// them), copied for a start.
//
// Calling rule: the adapter's thread (see scene_building.h). Throws
// std::bad_alloc.
#pragma once

#include "rask/kov.h"
#include "tarvo/support/anpr_unit/engine/engine_scene.h"
#include "tarvo/support/anpr_unit/track/spec_udata.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

enum class track_report : std::uint8_t { none, start, final };

struct track_step {
    std::uint8_t state;
    track_report report;

    friend bool operator==(const track_step&, const track_step&) = default;
};

// The table above.
track_step _T_track_step(std::uint8_t state, std::uint8_t repeat, std::uint32_t flags,
                         std::uint16_t size_min) noexcept;

struct track_rules {
    std::uint8_t ref;
    std::uint8_t validity_min;
    std::uint16_t size_min;
};

// Moves the state of `udata` (the user data of `spec`) on and reports the
// track when the table says so.
void _T_report_track(const rask_plate_info_spec& spec, spec_udata& udata, const track_rules& rules,
                     engine_tracks& tracks);

// Appends the track of `spec` (whose user data is `udata`) to `tracks`.
void updateTrackList(const rask_plate_info_spec& spec, spec_udata& udata, std::uint8_t ref, engine_tracks& tracks);

} // namespace Tarvo::Support::AnprUnit
