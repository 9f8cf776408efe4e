// The host's log of alarm windows: told when an alarm window opens and when
// it closes.
//
// The slot order below is part of the ABI: after the two query operations,
// openAlarm, closeAlarm.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class alarm_log_like : public like {
public:
    // Called on the reporting unit's worker thread when a new alarm text
    // enters its table. `text` is valid for the call only.
    virtual void openAlarm(const char* text) = 0;
    // Called on the same thread when the alarm expires and leaves the table.
    // A repeated text extends the open window without a second openAlarm;
    // alarms still pending when the unit is destroyed are not closed.
    virtual void closeAlarm(const char* text) = 0;

protected:
    ~alarm_log_like() = default;
};

} // namespace Tarvo
