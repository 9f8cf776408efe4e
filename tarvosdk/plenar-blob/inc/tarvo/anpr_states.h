// What the state bytes of ANPR scenes and tracks mean: the value of
// anpr_scene_reader_like::getEngineStat() and anpr_track_reader_like::
// getStat(). Producers (the ANPR plug-in) and readers (the make/model and
// seat-belt units, the host) name them from here.
#pragma once

#include <cstdint>

namespace Tarvo {

// Scene states.
constexpr std::uint8_t kAnprScenePlates = 1;  // the frame has plates
constexpr std::uint8_t kAnprSceneExpired = 2; // the frame waited too long; no plate was reported for it
constexpr std::uint8_t kAnprSceneNoPlate = 3; // older than the newest reported observation, no plate

// Track reporting states. A track is reported as started once and as final
// when it ends; the final states carry kAnprTrackFinal together with the
// state the track had reached (new, started or running).
constexpr std::uint8_t kAnprTrackNew = 0;     // not reported yet (never emitted)
constexpr std::uint8_t kAnprTrackStarted = 1; // reported once, as a start
constexpr std::uint8_t kAnprTrackRunning = 3; // started and running (never emitted)
constexpr std::uint8_t kAnprTrackFinal = 4;   // the bit of every ended track: 4, 5, 7

// Which way a plate moved on the image: the value of scene items' and
// tracks' getDirection(). "Down" means toward larger y.
constexpr int kAnprDirectionNone = 1;
constexpr int kAnprDirectionDown = 11;
constexpr int kAnprDirectionUp = 12;

// True for a track that has ended.
constexpr bool AnprTrackIsFinal(std::uint8_t stat) noexcept
{
    return (stat & kAnprTrackFinal) != 0;
}

} // namespace Tarvo
