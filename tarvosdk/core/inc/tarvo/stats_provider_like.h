// A source of one statistics line, registered once with the host's collector
// and asked for its line whenever the host gathers statistics.
//
// `collectStats` runs on a host thread; a provider's `collectStats` is never
// called concurrently with itself.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class stats_collector_like;

class stats_provider_like : public like {
public:
    // Formats the provider's current line and hands it to `collector`'s
    // `pushStats`.
    virtual void collectStats(stats_collector_like& collector) = 0;

protected:
    ~stats_provider_like() = default;
};

} // namespace Tarvo
