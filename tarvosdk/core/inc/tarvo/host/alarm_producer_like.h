// The host's source of alarms (named time windows).
//
// An ANPR unit finds it under "alarm_producer_like" in the link set the host
// hands to `link` and registers its alarm_consumer_like with it.
//
// The slot order below is part of the ABI: after the two query operations,
// setupAlarmConsumer.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class alarm_consumer_like;

class alarm_producer_like : public like {
public:
    // Registers `consumer`; from then on alarms arrive through its onAlarm on
    // the producer's thread. True when accepted. The producer does not own
    // the consumer, which outlives the producer's deliveries.
    virtual bool setupAlarmConsumer(alarm_consumer_like* consumer) = 0;

protected:
    ~alarm_producer_like() = default;
};

} // namespace Tarvo
