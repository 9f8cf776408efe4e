// The host's media server: the factory of live video sources.
//
// An ANPR unit finds it under "media_server_like" in the link set the host
// hands to `link`, and asks it for a source from its worker thread.
//
// The slot order below is part of the ABI: after the two query operations,
// createMediaSource.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class media_source_like;
class video_frame_factory_like;

class media_server_like : public like {
public:
    // A new, not yet started source that builds every frame with `factory`
    // (the unit's own frame factory, which outlives the source). The caller
    // owns the source and ends it with its destroy(). The host answers
    // non-null; a caller still checks.
    virtual media_source_like* createMediaSource(video_frame_factory_like* factory) = 0;

protected:
    ~media_server_like() = default;
};

} // namespace Tarvo
