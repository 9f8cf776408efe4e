// The per-track work of a make/model unit, step by step: find the track and
// its frame in the report, skip tracks that have not ended, cut the vehicle
// out of the frame's luma plane around the plate (an array view, no copy),
// read make, model and class, and build the report to publish: the input's
// blobs followed by an "MMR/TRACK" blob.
//
// Every reason not to publish an enriched report throws mmr_exception, after
// the step's log line where it has one (under the name "doDataWork2"); the
// unit then passes the input on unchanged. Readers, builders and references
// taken on the way are given back on every path.
//
// Runs on the unit's worker thread; the recogniser is used by that thread
// only.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/mmr_track_like.h"
#include "tarvo/support/blob/blob_ptr.h"

#include "rask/obel.h"

#include <stdexcept>

namespace Tarvo::Support::Mmr {

// The track is passed on unchanged.
class mmr_exception : public std::runtime_error {
public:
    mmr_exception() : std::runtime_error("mmr: track passed on unchanged") {}
};

// The enriched report for `report` (one reference for the caller). Throws
// mmr_exception; std::bad_alloc when memory runs out.
blob_ptr MmrTrack__Analyse(Tarvo::blob_like* report, obel_object_s* recogniser,
                           Tarvo::mmr_track_factory_like& factory);

} // namespace Tarvo::Support::Mmr
