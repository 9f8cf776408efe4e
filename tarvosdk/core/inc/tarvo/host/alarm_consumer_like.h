// The receiver of alarms from the host's alarm producer.
//
// The slot order below is part of the ABI: after the two query operations,
// onAlarm.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class alarm_consumer_like : public like {
public:
    // Called on the producer's thread. `text` is the alarm's identity, a
    // NUL-terminated text valid for the call only; the consumer copies what
    // it keeps. Nothing is answered; must return quickly.
    virtual void onAlarm(const char* text) = 0;

protected:
    ~alarm_consumer_like() = default;
};

} // namespace Tarvo
