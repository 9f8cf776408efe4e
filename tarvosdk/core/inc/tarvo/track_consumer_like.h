// The receiving end of a track producer.
//
// A consumer subscribes itself to a producer (anpr_track_producer_like) and
// from then on receives every track report the producer emits: one blob list
// holding at least the "ANPR/TRACK" blob and the frame it belongs to. There is
// no unsubscribe, so a consumer must outlive every emission of the producers
// it subscribed to; the host stops and destroys producers first.
//
// The slot order below is part of the ABI: after the two query operations,
// onTrack.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class blob_like;

class track_consumer_like : public like {
public:
    // Called on the producer's worker thread, once per report, in emission
    // order. `track` is borrowed for the call: a consumer that keeps it
    // retains it. Must not throw (the consumer may live in another library)
    // and should return quickly: the producer's worker waits.
    virtual void onTrack(blob_like* track) = 0;

protected:
    ~track_consumer_like() = default;
};

} // namespace Tarvo
