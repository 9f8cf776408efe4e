// A live media source as handed out by the host's media server.
//
// The object belongs to the unit that asked for it and ends with destroy().
// It has two faces: this one, which controls its life, and
// "live_media_source_like" (queryLike), through which the consumer of its
// frames is set.
//
// Calling order the unit keeps and the effects it relies on:
//   createMediaSource -> setMediaConsumer -> startup(handler)
//     -> exactly one of onMediaStartupDone / onMediaStartupFail
//     -> frames through onMediaBlob (after start-up done)
//     -> [onMediaHangUp] -> shutdown() -> onMediaShutdown -> destroy()
// A source that failed to start is destroyed without shutdown. All notices
// and frames come on the source's own thread; destroy() is called only after
// the last notice (shutdown or start-up failure) has arrived.
//
// The slot order below is part of the ABI: after the two query operations,
// destroy (from destroyable_like), startup, shutdown.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class media_source_handler_like;

class media_source_like : public destroyable_like {
public:
    // Starts the source; returns at once. `handler` is not owned and must
    // stay valid until the source's last notice.
    virtual void startup(media_source_handler_like* handler) = 0;
    // Asks the source to stop; returns at once. onMediaShutdown follows on
    // the source's thread; no frame is delivered after it.
    virtual void shutdown() = 0;

protected:
    ~media_source_like() = default;
};

} // namespace Tarvo
