// When the next media source is asked for after a failed one (see
// retry_schedule.h).
#include "retry_schedule.h"

#include <algorithm>

namespace Tarvo::Support::AnprUnit {

std::chrono::milliseconds retry_schedule::failed(clock::time_point now) noexcept
{
    mDelay = mDelay.count() == 0 ? kFirstDelay : std::min(mDelay * 2, kMaxDelay);
    mNextAttempt = now + mDelay;
    return mDelay;
}

void retry_schedule::succeeded() noexcept
{
    mDelay = std::chrono::milliseconds{0};
    mNextAttempt.reset();
}

} // namespace Tarvo::Support::AnprUnit
