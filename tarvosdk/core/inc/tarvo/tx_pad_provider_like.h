// A unit that publishes its outgoing interfaces as a link set.
//
// The host (or a peer) asks the set for an interface by name, for example
// "anpr_track_producer_like", and links another unit to it.
//
// The slot order below is part of the ABI: after the two query operations,
// getTxPads.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class set_like;

class tx_pad_provider_like : public like {
public:
    // The unit's own set, filled when the unit is created and never changed
    // afterwards; owned by the unit and valid until its destroy(). Callable
    // from any thread.
    virtual set_like* getTxPads() = 0;

protected:
    ~tx_pad_provider_like() = default;
};

} // namespace Tarvo
