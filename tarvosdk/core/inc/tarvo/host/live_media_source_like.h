// The frame-delivery face of a live media source (see media_source_like.h),
// reached with queryLike("live_media_source_like") on the source object.
//
// The slot order below is part of the ABI: after the two query operations,
// setMediaConsumer.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class media_consumer_like;

class live_media_source_like : public like {
public:
    // Sets the receiver of frames; called before startup. The consumer is
    // not owned and must stay valid until the source has been destroyed.
    // Frames arrive through onMediaBlob as blob lists holding one frame
    // built with the factory given to createMediaSource.
    virtual void setMediaConsumer(media_consumer_like* consumer) = 0;

protected:
    ~live_media_source_like() = default;
};

} // namespace Tarvo
