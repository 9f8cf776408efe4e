// The receiving end of an ANPR scene producer.
//
// A consumer subscribes itself to an ANPR unit's scene producer face and
// receives one blob list per analysed frame: the "ANPR/SCENE" blob followed
// by its frame. There is no unsubscribe, so a consumer must outlive the
// producer's emissions.
//
// The slot order below is part of the ABI: after the two query operations,
// onScene.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class blob_like;

class scene_consumer_like : public like {
public:
    // Called on the producer's worker thread, once per scene, in time-stamp
    // order. `scene` is borrowed for the call: a consumer that keeps it
    // retains it. Must not throw: the consumer may live in another library.
    virtual void onScene(blob_like* scene) = 0;

protected:
    ~scene_consumer_like() = default;
};

} // namespace Tarvo
