// A unit that takes its partners from a link set handed over by the host.
//
// The host calls `link` from a control thread after creating the unit and
// before starting it. The set names the partners by interface name (a track
// producer under "anpr_track_producer_like", the statistics collector under
// "stats_collector_like", the media server under "media_server_like", ...).
//
// The slot order below is part of the ABI: after the two query operations,
// link.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class set_like;

class rx_pad_provider_like : public like {
public:
    // True when at least one link was made. The set is borrowed for the call;
    // the partners it names must outlive the unit's use of them. A missing
    // partner is not an error by itself.
    virtual bool link(set_like* set) = 0;

protected:
    ~rx_pad_provider_like() = default;
};

} // namespace Tarvo
