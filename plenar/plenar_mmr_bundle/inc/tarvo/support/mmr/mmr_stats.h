// The statistics provider of a make/model unit:
//
//   {"type":"mmr","name":"<unit name>","stat":{"queue":[<offered>,<dropped>]}}
//
// offered counts the track reports ever offered to the unit, dropped those
// pushed out of its full queue. Owned by the unit; the host's collector
// calls collectStats on its own thread.
#pragma once

#include "tarvo/support/plenar/queue_stats_provider.h"

namespace Tarvo::Support::Mmr {

class stats_provider final : public Tarvo::Support::queue_stats_provider {
public:
    explicit stats_provider(const char* name) : queue_stats_provider("mmr", name) {}
};

} // namespace Tarvo::Support::Mmr
