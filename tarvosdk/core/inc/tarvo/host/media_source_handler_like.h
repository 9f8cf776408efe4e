// The receiver of a live media source's lifecycle notices, passed to the
// source's startup (see media_source_like.h for the calling order).
//
// `source` in every notice is the source's identity, its queryLike("like").
// All notices come on the source's own thread and must return quickly.
//
// The slot order below is part of the ABI: after the two query operations,
// onMediaStartupDone, onMediaStartupFail, onMediaHangUp, onMediaShutdown.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class media_source_handler_like : public like {
public:
    // The source started; frames follow.
    virtual void onMediaStartupDone(like* source) = 0;
    // The source could not start; `reason` is the host's own code. No other
    // notice follows; the owner destroys the source.
    virtual void onMediaStartupFail(like* source, int reason) = 0;
    // The stream was lost; the owner answers with the source's shutdown().
    virtual void onMediaHangUp(like* source) = 0;
    // The source has stopped after shutdown(); nothing follows and the owner
    // may destroy it.
    virtual void onMediaShutdown(like* source) = 0;

protected:
    ~media_source_handler_like() = default;
};

} // namespace Tarvo
