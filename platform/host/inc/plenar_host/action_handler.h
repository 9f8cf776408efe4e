// The host's action handler: records the outcome of every setup action a
// unit answers and lets a control thread wait for it with a time-out.
//
// The result object lives on the reporting thread's stack, so its status is
// read during onActionDone and only the number is kept. Answers come from a
// unit's worker thread, or at once from the thread that called setup when the
// unit refused the action; both are recorded the same way. Nothing is called
// back into a unit. The handler must outlive every unit that may answer it.
#pragma once

#include "plenar_host/unit_ref.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/support/mutex.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

namespace plenar_host {

struct action_notice {
    Tarvo::like* unit; // the identity the unit reported
    int status;        // the result's status; kNoResult when no result came
    std::thread::id thread;
};

class action_handler final : public Tarvo::async_action_handler_like {
public:
    // Recorded for an answer that came with a null result.
    static constexpr int kNoResult = -1;

    action_handler() = default;
    action_handler(const action_handler&) = delete;
    action_handler& operator=(const action_handler&) = delete;
    ~action_handler() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void onActionDone(Tarvo::like* unit, Tarvo::async_result_like* result) override;

    // The status of the unit's `nth` answer (counting from 1), or nothing when
    // the time-out passed first.
    std::optional<int> waitActionDone(unit_ref unit, std::chrono::milliseconds timeout, std::size_t nth = 1);

    std::size_t count(unit_ref unit) const;
    // The unit's statuses in arrival order.
    std::vector<int> results(unit_ref unit) const;
    std::vector<action_notice> notices() const;
    void clear();

private:
    std::optional<int> find(Tarvo::like* unit, std::size_t nth) const TARVO_REQUIRES(mMutex);

    mutable Tarvo::Support::mutex mMutex;
    Tarvo::Support::condition_variable mChanged;
    std::vector<action_notice> mNotices TARVO_GUARDED_BY(mMutex);
};

} // namespace plenar_host
