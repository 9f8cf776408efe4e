// Event emission of an ANPR unit: after each analysed frame the scenes and
// tracks the engine reported become blob lists for the consumers that
// subscribed, and each track is first matched against the pending alarms.
//
//   scene event: [ "ANPR/SCENE" blob, its frame ], time stamp of the frame
//   track event: [ "ANPR/TRACK" blob, its best frame ], time stamp of the frame
//
// Each list is handed to every consumer for the duration of its call only;
// the unit drops its own references when the last consumer returned, so a
// consumer that keeps an event retains it. A consumer that throws
// stop_propagation ends that one emission quietly; any other exception is
// logged and ends the emission (of a scene) or the processing (of a track),
// and the next scene or track follows. Nothing escapes.
//
// Every line is logged under the function name "txEvents".
//
// Calling rule: the unit's worker thread; the observer lists may be
// subscribed to from other threads meanwhile.
#pragma once

#include "alarm_table.h"

#include "tarvo/blob_like.h"
#include "tarvo/support/anpr_unit/engine/engine_scene.h"
#include "tarvo/support/anpr_unit/track/vrp_track.h"
#include "tarvo/support/plenar/observable.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

using blob_observers = Tarvo::Support::observable<void(Tarvo::blob_like*)>;

// Emits every scene (in time-stamp order) to `scene_observers`, then every
// track (in list order) to `track_observers` after matching it against
// `alarms`. Takes both containers over.
void TxEvents(engine_scenes&& scenes, engine_tracks&& tracks, const alarm_table& alarms,
              std::uint8_t activation, blob_observers& scene_observers, blob_observers& track_observers) noexcept;

// Appends to `track.alarms`, in text order, every alarm whose window
// overlaps the track's time span (touching ends do not count). A track
// without observations matches nothing. In "alarm" activation every alarm
// that does not match is logged with the side the track lies on.
void MatchAlarms(vrp_track& track, const alarm_table& alarms, std::uint8_t activation);

} // namespace Tarvo::Support::AnprUnit
