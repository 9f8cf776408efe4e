// A unit that reports the alarm windows it opens and closes to the host's
// alarm log (alarm_log_like).
//
// The host finds it under "alarm_logger_like" in the unit's transmit pads
// (tx_pad_provider_like) and hands it its log.
//
// The slot order below is part of the ABI: after the two query operations,
// setupAlarmLogger.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class alarm_log_like;

class alarm_logger_like : public like {
public:
    // Sets the log told of every alarm window from now on; null stops the
    // reports. The unit does not own the log, which must outlive the unit's
    // worker. Answers true.
    virtual bool setupAlarmLogger(alarm_log_like* log) = 0;

protected:
    ~alarm_logger_like() = default;
};

} // namespace Tarvo
