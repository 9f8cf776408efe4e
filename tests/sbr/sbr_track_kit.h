// Test kit for feeding a seat-belt unit: hand-made "ANPR/TRACK" blobs whose
// direction, reporting state and plate corners a test chooses, grey frames
// built with the blob factory (counted images of the recognition library
// stand-in), and a track producer that emits lists to its subscribers on
// the calling thread, as an ANPR unit does on its worker.
#pragma once

#include "tarvo/anpr_states.h"
#include "tarvo/anpr_track_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/geometry.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/plenar/observable.h"
#include "tarvo/track_consumer_like.h"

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

// The quadrangle of an upright plate with inclusive corners.
Tarvo::quad2_i16 Quad(short left, short top, short right, short bottom);

// A track blob as described (one reference for the caller).
blob_ptr MakeTrack(const track_spec& spec);

// A grey frame at `ts` of `width` x `height` with a texture (rows padded
// by the builder); one reference for the caller.
blob_ptr MakeFrame(std::uint64_t ts, std::uint16_t width = 1280, std::uint16_t height = 720);

// A copy of the frame's luma plane, row by row without padding.
std::vector<std::uint8_t> LumaOf(Tarvo::blob_like* frame);

// The list an ANPR unit emits for a track: the track, then its frame.
blob_ptr MakeList(Tarvo::blob_like* track, Tarvo::blob_like* frame);

class track_producer final : public Tarvo::anpr_track_producer_like {
public:
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
    bool setupAnprTrackProducer(Tarvo::track_consumer_like* consumer) override;

    void emit(Tarvo::blob_like* list) { mConsumers.emit(list); }

private:
    Tarvo::Support::observable<void(Tarvo::blob_like*)> mConsumers;
};

} // namespace sbr_testing
