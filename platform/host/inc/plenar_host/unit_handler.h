// The host's unit handler: records every lifecycle notice a unit sends
// (started, stopped, failed with a status) and lets a control thread wait for
// them with a time-out.
//
// Notices come from units' worker threads (and, for refusals, from the thread
// that called startup); they are recorded under the handler's mutex and the
// waiters are woken. Nothing is called back into a unit. The handler must
// outlive every unit started with it.
#pragma once

#include "plenar_host/unit_ref.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/support/mutex.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

namespace plenar_host {

enum class unit_notice_kind { started, stopped, failed };

struct unit_notice {
    unit_notice_kind kind;
    Tarvo::like* unit; // the identity the unit reported
    int status;        // the status of a failure; 0 for the other kinds
    std::thread::id thread;
};

class unit_handler final : public Tarvo::unit_handler_like {
public:
    unit_handler() = default;
    unit_handler(const unit_handler&) = delete;
    unit_handler& operator=(const unit_handler&) = delete;
    ~unit_handler() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void onUnitStarted(Tarvo::like* unit) override;
    void onUnitStopped(Tarvo::like* unit) override;
    void onUnitFailed(Tarvo::like* unit, int status) override;

    // True once `unit` has sent at least `count` notices of the kind; false
    // when the time-out passed first.
    bool waitStarted(unit_ref unit, std::chrono::milliseconds timeout, std::size_t count = 1);
    bool waitStopped(unit_ref unit, std::chrono::milliseconds timeout, std::size_t count = 1);
    // The status of the unit's `nth` failure notice, or nothing on time-out.
    std::optional<int> waitFailed(unit_ref unit, std::chrono::milliseconds timeout, std::size_t nth = 1);

    std::size_t count(unit_notice_kind kind, unit_ref unit) const;
    // The unit's failure statuses in arrival order.
    std::vector<int> failures(unit_ref unit) const;
    // Every notice in arrival order.
    std::vector<unit_notice> notices() const;
    void clear();

private:
    void record(unit_notice_kind kind, Tarvo::like* unit, int status);
    // The status of the `nth` notice of `kind` from `unit`, waiting for it.
    std::optional<int> waitFor(unit_notice_kind kind, Tarvo::like* unit, std::chrono::milliseconds timeout,
                               std::size_t nth);
    std::optional<int> find(unit_notice_kind kind, Tarvo::like* unit, std::size_t nth) const TARVO_REQUIRES(mMutex);

    mutable Tarvo::Support::mutex mMutex;
    Tarvo::Support::condition_variable mChanged;
    std::vector<unit_notice> mNotices TARVO_GUARDED_BY(mMutex);
};

} // namespace plenar_host
