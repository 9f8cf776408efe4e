// The outcome of an asynchronous action, handed to the host's action handler.
//
// The result lives on the reporting thread's stack: a handler reads it during
// the notice that passes it and never keeps the pointer.
#pragma once

#include "tarvo/like.h"

namespace Tarvo {

class async_result_like : public like {
public:
    // A status code (tarvo/status.h).
    virtual int getStat() const = 0;

protected:
    ~async_result_like() = default;
};

} // namespace Tarvo
