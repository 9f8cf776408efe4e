// Enumerates the names of the alarms matched to a plate track: the time
// windows opened by alarm texts that the track fell into.
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class alarm_enumerator_like : public enumerator_like {
public:
    // The current alarm name, or null when none is current. The text is
    // borrowed from the blob and lives as long as it.
    virtual const char* getCurrent() = 0;

protected:
    ~alarm_enumerator_like() = default;
};

} // namespace Tarvo
