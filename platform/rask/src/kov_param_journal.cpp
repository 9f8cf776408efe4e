/*
 * Keeps a process-wide, mutex-guarded book of plate recogniser journals: each open gets the next
 * serial number, starting at 1, together with a copy of its open record, and each later parameter
 * call is appended under that serial. Only the newest kJournalsKept journals stay, so calls and
 * lookups for older serials quietly miss. The C control functions read the book back as the number
 * of opens, one open record, or the recorded calls, and serial 0 always means the newest.
 */
#include "kov_param_journal.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct journal {
    uint64_t serial;
    kovprinc_open_params params;
    std::vector<rask_param_call> calls;
};

class journal_book {
public:
    uint64_t open(const kovprinc_open_params& params)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The new serial is mLastSerial + 1, and mLastSerial is raised only after push_back
        // succeeds, so an open that throws std::bad_alloc uses up no serial number.
        mJournals.push_back(journal{mLastSerial + 1, params, {}});
        if (mJournals.size() > rask_internal::kJournalsKept)
            mJournals.pop_front();
        return ++mLastSerial;
    }

    void append(uint64_t serial, const rask_param_call& call)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (journal* j = find(serial))
            j->calls.push_back(call);
    }

    uint64_t lastSerial()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLastSerial;
    }

    bool params(uint64_t serial, kovprinc_open_params* out)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const journal* j = find(serial);
        if (j == nullptr)
            return false;
        std::memcpy(out, &j->params, sizeof *out);
        return true;
    }

    int64_t calls(uint64_t serial, rask_param_call* out, size_t capacity)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const journal* j = find(serial);
        if (j == nullptr)
            return -1;
        // Copies at most `capacity` calls but returns the full count, so a caller can size its
        // buffer; with 5 recorded calls and capacity 2, two are copied and 5 is returned.
        for (size_t i = 0; i < capacity && i < j->calls.size(); ++i)
            out[i] = j->calls[i];
        return static_cast<int64_t>(j->calls.size());
    }

private:
    // Called with mMutex held. Serial 0 stands for the latest.
    journal* find(uint64_t serial)
    {
        if (serial == 0)
            serial = mLastSerial;
        for (journal& j : mJournals) {
            if (j.serial == serial)
                return &j;
        }
        return nullptr;
    }

    std::mutex mMutex;
    std::deque<journal> mJournals; // guarded by mMutex; oldest first
    uint64_t mLastSerial = 0;      // guarded by mMutex
};

journal_book& Book()
{
    // A function-local static, so the book is built on first use and its construction is
    // thread-safe.
    static journal_book book;
    return book;
}

} // namespace

namespace rask_internal {

uint64_t JournalOpen(const kovprinc_open_params& params)
{
    return Book().open(params);
}

void JournalCall(uint64_t serial, const rask_param_call& call) noexcept
{
    try {
        Book().append(serial, call);
    } catch (...) {
    }
}

} // namespace rask_internal

extern "C" {

RASK_API uint64_t RaskControlPlateOpens(void)
{
    return Book().lastSerial();
}

RASK_API int RaskControlPlateOpenParams(uint64_t serial, kovprinc_open_params* out)
{
    return out != nullptr && Book().params(serial, out) ? 0 : -1;
}

RASK_API int64_t RaskControlPlateParamCalls(uint64_t serial, rask_param_call* calls, size_t capacity)
{
    // A null buffer with capacity 0 is allowed and just returns the call count.
    if (calls == nullptr && capacity != 0)
        return -1;
    try {
        return Book().calls(serial, calls, capacity);
    } catch (...) {
        return -1;
    }
}

} // extern "C"
