// Making "ANPR/TRACK" blobs.
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_track.h"

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

// A new track blob with time stamp `ts` and an empty reference text, taking
// over `track` (its frame reference included). One reference for the
// caller. The observation list is made here from the track's two lists:
// walking the primary list in order, secondary observations older than the
// current primary one come first, and of the primary observation and the
// secondary ones with its time stamp the one of greatest weight is kept (on
// equal weight the one met first, the primary one before the secondary
// ones). Secondary observations after the last primary one are left out; no
// primary observation means no observations. Observations and alarm names
// past vrpb_track::kMaxItems / kMaxAlarms are dropped with a warning.
// Throws std::bad_alloc.
vrpb_track* Blob__CreateAnprTrack(std::uint64_t ts, vrp_track track);

} // namespace Tarvo::Support::AnprUnit
