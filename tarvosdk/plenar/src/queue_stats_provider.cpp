/*
 * Reports a queue as one JSON line of type, escaped name, and the queued and dropped counts,
 * pushed through printfCollector. A null type becomes empty.
 */
#include "tarvo/support/plenar/queue_stats_provider.h"

#include "tarvo/support/log.h"

namespace Tarvo::Support {

queue_stats_provider::queue_stats_provider(const char* type, const char* name)
    : stats_provider(name)
    , mType(type != nullptr ? type : "")
{
}

void queue_stats_provider::collectStats(Tarvo::stats_collector_like& collector)
{
    if (!printfCollector(collector, "{\"type\":\"%s\",\"name\":\"%s\",\"stat\":{\"queue\":[%zu,%zu]}}",
                         mType.c_str(), getJsonName().c_str(), getQueued(), getDropped()))
        TARVO_LOG(kLOG_ERROR, "fail: printfCollector");
}

} // namespace Tarvo::Support
