// The receiver of a live media source's frames.
//
// The slot order below is part of the ABI: after the two query operations,
// onMediaBlob.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class blob_like;

class media_consumer_like : public like {
public:
    // Called on the source's thread for every frame, in capture order.
    // `blob` is a blob list holding the frame; it is borrowed for the call,
    // and a consumer that keeps the frame retains it. Must return quickly:
    // the source's thread waits.
    virtual void onMediaBlob(blob_like* blob) = 0;

protected:
    ~media_consumer_like() = default;
};

} // namespace Tarvo
