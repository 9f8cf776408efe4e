// A unit that publishes one ANPR scene per analysed frame: the plates seen in
// that frame, as an "ANPR/SCENE" blob followed by the frame in a blob list.
//
// Peers find it under "anpr_scene_producer_like" in the producer's transmit
// pads (tx_pad_provider_like) and subscribe to it.
//
// The slot order below is part of the ABI: after the two query operations,
// setupAnprSceneProducer.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class scene_consumer_like;

class anpr_scene_producer_like : public like {
public:
    // Subscribes `consumer`'s onScene; subscribing the same consumer again
    // replaces its earlier subscription, so it still receives each scene
    // once. May be called from any thread at any time, also while the
    // producer emits. The producer does not own the consumer, which must
    // outlive the producer's emissions. Answers true, also for a null
    // consumer, which changes nothing.
    virtual bool setupAnprSceneProducer(scene_consumer_like* consumer) = 0;

protected:
    ~anpr_scene_producer_like() = default;
};

} // namespace Tarvo
