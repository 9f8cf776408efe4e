// The one-value result of an asynchronous action.
//
// The reporting code builds it on its own stack and passes its
// async_result_like to the handler's onActionDone; it is immutable and dies
// when that call returns.
#pragma once

#include "tarvo/async_result_like.h"

namespace Tarvo::Support {

class async_result final : public Tarvo::async_result_like {
public:
    explicit async_result(int stat) noexcept : mStat(stat) {}

    async_result(const async_result&) = delete;
    async_result& operator=(const async_result&) = delete;
    ~async_result() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    int getStat() const override;

private:
    const int mStat; // a status code (tarvo/status.h)
};

} // namespace Tarvo::Support
