// Test kit for feeding a seat-belt unit: hand-made "ANPR/TRACK" blobs whose
// direction, reporting state and plate corners a test chooses, grey frames
// built with the blob factory (counted images of the recognition library
// stand-in), and a track producer that emits lists to its subscribers on
// the calling thread, as an ANPR unit does on its worker.
#pragma once

#include "plenar_testing/quad.h"
#include "plenar_testing/track_source.h"
#include "tarvo/anpr_states.h"
#include "tarvo/anpr_track_like.h"
#include "tarvo/geometry.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <cstdint>
#include <vector>

namespace sbr_testing {

using Tarvo::Support::blob_ptr;

struct track_spec {
    std::uint64_t ts = 1000;   // the frame's time stamp: getQuad answers for it
    int direction = Tarvo::kAnprDirectionDown;
    std::uint8_t stat = 5;     // a final report
    bool hasQuad = true;
    Tarvo::quad2_i16 quad{};   // the plate at ts
};

using plenar_testing::Quad;

// A track blob as described (one reference for the caller).
blob_ptr MakeTrack(const track_spec& spec);

// A grey frame at `ts` of `width` x `height` with a texture (rows padded
// by the builder); one reference for the caller.
blob_ptr MakeFrame(std::uint64_t ts, std::uint16_t width = 1280, std::uint16_t height = 720);

// A copy of the frame's luma plane, row by row without padding.
std::vector<std::uint8_t> LumaOf(Tarvo::blob_like* frame);

// The list an ANPR unit emits for a track: the track, then its frame.
blob_ptr MakeList(Tarvo::blob_like* track, Tarvo::blob_like* frame);

using plenar_testing::track_source;

} // namespace sbr_testing
