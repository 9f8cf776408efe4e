/*
 * Implements the operations callers look up on ensembles and results, and builds ensembles from a
 * tracker's snapshots. PublishEnsemble publishes one result object per snapshot, then the ensemble
 * holding them, whose destructor releases those results. RaskensCount and RaskensGet read an
 * ensemble's result pointers, and RaskresFetchinfo copies a result's record into the caller's.
 * Each record it fills is tallied in one process-wide registry until RaskResultInfoDestroy gives
 * it back; RaskControlResultInfosHeld reports the tally.
 */
#include "plate_ensemble.h"

#include "error_text.h"
#include "fault_points.h"

#include "rask/rask_control.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace rask_internal {

namespace {

// Casts a typed operation to the table's generic pointer type; it has to be called back through
// its own signature.
template <class F>
obel_op_fn Op(F* fn)
{
    return reinterpret_cast<obel_op_fn>(fn);
}

// Records filled by RaskresFetchinfo and not yet given back, by address. A
// record refilled before it was given back counts twice, as it must be
// given back twice.
class fetched_records {
public:
    void add(const rask_result_info* info)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mHeld[info];
        ++mTotal;
    }
    void remove(const rask_result_info* info)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mHeld.find(info);
        // An address not held is ignored, so giving back a record twice or one never fetched
        // leaves the count unchanged.
        if (it == mHeld.end())
            return;
        if (--it->second == 0)
            mHeld.erase(it);
        --mTotal;
    }
    int64_t total()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTotal;
    }

private:
    std::mutex mMutex;
    std::unordered_map<const rask_result_info*, uint32_t> mHeld; // guarded by mMutex
    int64_t mTotal = 0;                                          // guarded by mMutex
};

// Created on first use; the count spans every result and thread in the process.
fetched_records& Fetched()
{
    static fetched_records records;
    return records;
}

int64_t RaskensCount(obel_binding* binding, obel_error* error)
{
    auto* ensemble = BoundAs<plate_ensemble>(binding, error, plate_ensemble::kClass);
    if (ensemble == nullptr)
        return -kErrNotFound;
    return static_cast<int64_t>(ensemble->results().size());
}

int64_t RaskensGet(obel_binding* binding, obel_error* error, int64_t start, int64_t limit, int64_t capacity,
                   obel_object_s** results)
{
    auto* ensemble = BoundAs<plate_ensemble>(binding, error, plate_ensemble::kClass);
    if (ensemble == nullptr)
        return -kErrNotFound;
    if (ShouldFail("RaskensGet"))
        return SetError(error, kErrInjected, "RaskensGet: refused (injected fault)");
    // A null results array is allowed only with capacity 0, which just asks for the count.
    if (capacity < 0 || (capacity > 0 && results == nullptr))
        return SetError(error, kErrInvalidArgument, "RaskensGet: no room for results (capacity %lld)",
                        static_cast<long long>(capacity));
    if (limit < -1)
        return SetError(error, kErrInvalidArgument, "RaskensGet: limit %lld (expected -1 or 0 and more)",
                        static_cast<long long>(limit));
    const auto& all = ensemble->results();
    const auto size = static_cast<int64_t>(all.size());
    if (start < 0 || start >= size)
        return SetError(error, kErrNotFound, "RaskensGet: no result from index %lld (ensemble of %lld)",
                        static_cast<long long>(start), static_cast<long long>(size));
    // Returns how many results are available from start, even when fewer fit: with 5 results,
    // start 1, limit -1 and capacity 2, two pointers are copied and 4 returned.
    int64_t available = size - start;
    if (limit >= 0)
        available = std::min(available, limit);
    const int64_t copied = std::min(available, capacity);
    // Pointers are copied without calling Retain; the ensemble keeps its own references.
    for (int64_t i = 0; i < copied; ++i)
        results[i] = all[static_cast<size_t>(start + i)];
    return available;
}

int64_t RaskresFetchinfo(obel_binding* binding, obel_error* error, rask_result_info* info)
{
    auto* result = BoundAs<plate_result>(binding, error, plate_result::kClass);
    if (result == nullptr)
        return -kErrNotFound;
    if (ShouldFail("RaskresFetchinfo"))
        return SetError(error, kErrInjected, "RaskresFetchinfo: refused (injected fault)");
    if (info == nullptr)
        return SetError(error, kErrInvalidArgument, "RaskresFetchinfo: null record");
    if (info->kind != RASK_RESULT_INFO_KIND)
        return SetError(error, kErrInvalidArgument, "RaskresFetchinfo: record kind %u, expected %u", info->kind,
                        RASK_RESULT_INFO_KIND);
    // The record is counted before it is filled, so a failure to count leaves it untouched and not
    // owed back.
    try {
        Fetched().add(info);
    } catch (...) {
        return SetError(error, kErrNoMemory, "RaskresFetchinfo: out of memory");
    }
    std::memcpy(info, &result->info(), sizeof *info);
    // memcpy overwrote the whole record, so its kind is set again to the value checked above.
    info->kind = RASK_RESULT_INFO_KIND;
    return 0;
}

const obel_opstub kEnsembleOps[] = {
    {Op(&RaskensCount), OBEL_OPDESC(RASKENS_IFACE, RASKENS_M_COUNT)},
    {Op(&RaskensGet), OBEL_OPDESC(RASKENS_IFACE, RASKENS_M_GET)},
};

const obel_opstub kResultOps[] = {
    {Op(&RaskresFetchinfo), OBEL_OPDESC(RASKRES_IFACE, RASKRES_M_FETCHINFO)},
};

} // namespace

const obel_class plate_ensemble::kClass = {"kovens", kEnsembleOps, std::size(kEnsembleOps)};
const obel_class plate_result::kClass = {"kovres", kResultOps, std::size(kResultOps)};

plate_result::plate_result(result_snapshot snapshot) noexcept
    : obel_object_s(kClass)
    , mSnapshot(std::move(snapshot))
{
}

plate_ensemble::plate_ensemble() noexcept
    : obel_object_s(kClass)
{
}

plate_ensemble::~plate_ensemble()
{
    for (obel_object_s* result : mResults)
        Release(result, nullptr);
}

obel_object_s* PublishEnsemble(std::vector<result_snapshot>& results)
{
    if (results.empty())
        return nullptr;
    auto ensemble = std::make_unique<plate_ensemble>();
    // Reserving first means push_back cannot throw after Publish has made a result live; if a
    // Publish throws, the ensemble's destructor releases the results already pushed.
    ensemble->results().reserve(results.size());
    for (result_snapshot& snapshot : results)
        ensemble->results().push_back(Publish(std::make_unique<plate_result>(std::move(snapshot))));
    results.clear();
    return Publish(std::move(ensemble));
}

} // namespace rask_internal

extern "C" {

RASK_API void RaskResultInfoDestroy(rask_result_info* info)
{
    if (info == nullptr)
        return;
    try {
        // Exceptions, such as a failing lock, are swallowed because this is a C entry point.
        rask_internal::Fetched().remove(info);
    } catch (...) {
    }
}

RASK_API int64_t RaskControlResultInfosHeld(void)
{
    try {
        return rask_internal::Fetched().total();
    } catch (...) {
        // -1 tells the caller the count could not be read.
        return -1;
    }
}

} // extern "C"
