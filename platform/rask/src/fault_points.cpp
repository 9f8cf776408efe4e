// The table of armed fault points. Arming and checking happen under one mutex;
// gAnyArmed lets the common case (nothing armed) skip the lock. The table is
// seeded once from RASK_FAIL when the library loads.
#include "fault_points.h"

#include "rask/rask_control.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

struct fault_point {
    int32_t skip;  // checks still to pass
    int32_t count; // checks still to fail; negative: all
};

class fault_table {
public:
    fault_table() { armFromEnvironment(); }

    void arm(std::string_view name, int32_t skip, int32_t count)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (count == 0)
            mPoints.erase(std::string(name));
        else
            mPoints[std::string(name)] = fault_point{skip < 0 ? 0 : skip, count};
        publish();
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPoints.clear();
        publish();
    }

    bool check(const char* name)
    {
        if (!mAnyArmed.load(std::memory_order_relaxed) || name == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mPoints.find(name);
        if (it == mPoints.end())
            return false;
        fault_point& point = it->second;
        if (point.skip > 0) {
            --point.skip;
            return false;
        }
        if (point.count > 0 && --point.count == 0) {
            mPoints.erase(it);
            publish();
        }
        return true;
    }

private:
    void armFromEnvironment()
    {
        const char* list = std::getenv("RASK_FAIL");
        if (list == nullptr)
            return;
        std::string_view rest(list);
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string_view name = rest.substr(0, comma);
            if (!name.empty())
                arm(name, 0, -1);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }

    // Called with mMutex held.
    void publish() { mAnyArmed.store(!mPoints.empty(), std::memory_order_relaxed); }

    std::mutex mMutex;
    std::map<std::string, fault_point, std::less<>> mPoints; // guarded by mMutex
    std::atomic<bool> mAnyArmed{false};
};

fault_table& Table()
{
    static fault_table table;
    return table;
}

// Read RASK_FAIL when the library loads rather than at the first check, so a
// variable set later in the process has no effect.
[[maybe_unused]] const bool gSeeded = (Table(), true);

} // namespace

namespace rask_internal {

bool ShouldFail(const char* name) noexcept
{
    try {
        return Table().check(name);
    } catch (...) {
        return false;
    }
}

} // namespace rask_internal

extern "C" {

RASK_API void RaskControlFail(const char* name, int32_t skip, int32_t count)
{
    if (name == nullptr)
        return;
    try {
        Table().arm(name, skip, count);
    } catch (...) {
    }
}

RASK_API void RaskControlClearFaults(void)
{
    Table().clear();
}

RASK_API int RaskControlCheckFault(const char* name)
{
    return rask_internal::ShouldFail(name) ? 1 : 0;
}

} // extern "C"
