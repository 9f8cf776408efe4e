// A unit that publishes plate tracks: an ANPR unit, or a make/model or
// seat-belt unit that republishes the tracks it received.
//
// Peers find it under "anpr_track_producer_like" in the producer's transmit
// pads (tx_pad_provider_like) and subscribe to it.
//
// The slot order below is part of the ABI: after the two query operations,
// setupAnprTrackProducer.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class track_consumer_like;

class anpr_track_producer_like : public like {
public:
    // Subscribes `consumer`'s onTrack; subscribing the same consumer again
    // replaces its earlier subscription, so it still receives each report
    // once. May be called from any thread at any time, also while the
    // producer emits. The producer does not own the consumer. The producers
    // of this system answer true, also for a null consumer, which changes
    // nothing.
    virtual bool setupAnprTrackProducer(track_consumer_like* consumer) = 0;

protected:
    ~anpr_track_producer_like() = default;
};

} // namespace Tarvo
