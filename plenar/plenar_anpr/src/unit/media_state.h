// Where an ANPR unit's live media source is in its life. The numbers are
// fixed; the unit keeps the value in an atomic 32-bit integer that only its
// worker writes.
#pragma once

#include <cstdint>

namespace Tarvo::Support::AnprUnit {

enum media_state : std::int32_t {
    kMediaHungUp = 0,   // the source reported a hang-up; its shutdown was requested
    kMediaNone = 1,     // no source, or the source has been released
    kMediaStarting = 2, // a source was created and asked to start
    // 3 is never assigned; the teardown wait treats it like kMediaNone
    kMediaRunning = 4,  // the source reported that its start-up is done
};

} // namespace Tarvo::Support::AnprUnit
