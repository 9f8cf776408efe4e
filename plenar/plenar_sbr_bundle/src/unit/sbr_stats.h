// The seat-belt unit's statistics provider: its queue line,
//   {"type":"sbr","name":"<unit>","stat":{"queue":[<offered>,<dropped>]}}
// (queue_stats_provider.h).
#pragma once

#include "tarvo/support/plenar/queue_stats_provider.h"

namespace Tarvo::Support::SbrBundle {

class stats_provider final : public queue_stats_provider {
public:
    explicit stats_provider(const char* name)
        : queue_stats_provider("sbr", name)
    {
    }
};

} // namespace Tarvo::Support::SbrBundle
