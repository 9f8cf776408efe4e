// The host's statistics collector, as the providers use it.
//
// The host owns the collector; a provider keeps no pointer to it beyond the
// call that passes it.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class stats_provider_like;

class stats_collector_like : public like {
public:
    // Registers `provider` for later `collectStats` calls; true when accepted.
    virtual bool setupStatsCollector(stats_provider_like* provider) = 0;
    // One complete statistics line, valid only during the call.
    virtual void pushStats(const char* text) = 0;

protected:
    ~stats_collector_like() = default;
};

} // namespace Tarvo
