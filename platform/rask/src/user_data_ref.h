// One reference to a caller's user data, held by the recogniser (rask/kov.h,
// "User data"): the context the caller passed with an image (its duplicate,
// retain and release functions) together with the user-data pointer.
//
// The recogniser never looks inside user data; it only keeps it alive while a
// per-image result, a track or an ensemble result needs it. Every reference a
// user_data_ref holds was taken through the caller's duplicate or retain
// function and is given back through its release function exactly once, when
// the holder is reset or destroyed; the caller counts them. A context whose
// retain or release function is null cannot be counted, so its user data is
// carried along without references.
//
// Move-only, like any owning handle. Used on the recogniser's thread only.
#pragma once

#include "rask/kov.h"

#include <utility>

namespace rask_internal {

class user_data_ref {
public:
    user_data_ref() noexcept = default;
    ~user_data_ref() { reset(); }

    user_data_ref(user_data_ref&& other) noexcept
        : mContext(std::exchange(other.mContext, rask_ucontext{}))
    {
    }
    user_data_ref& operator=(user_data_ref&& other) noexcept
    {
        if (this != &other) {
            reset();
            mContext = std::exchange(other.mContext, rask_ucontext{});
        }
        return *this;
    }
    user_data_ref(const user_data_ref&) = delete;
    user_data_ref& operator=(const user_data_ref&) = delete;

    // User data of its own for a new per-image result, made from the image's
    // context: through the duplicate function when `duplicate` is true and
    // the context has one, otherwise by sharing the image's user data with one
    // more reference. False (nothing held) when the duplicate function fails.
    static bool ForResult(const rask_ucontext& image, bool duplicate, user_data_ref& out) noexcept
    {
        out.reset();
        rask_ucontext made{};
        if (duplicate && image.duplicate != nullptr) {
            if (image.duplicate(&image, &made, nullptr) < 0)
                return false;
            // A duplicate function may leave the image's own user data in
            // place; the result then shares it and needs its own reference.
            if (made.udata == image.udata)
                Retain(made);
        } else {
            made = image;
            Retain(made);
        }
        out.mContext = made;
        return true;
    }

    // Another reference to the same user data.
    user_data_ref retained() const noexcept
    {
        user_data_ref copy;
        copy.mContext = mContext;
        Retain(copy.mContext);
        return copy;
    }

    void reset() noexcept
    {
        if (Counted(mContext))
            mContext.release(mContext.udata, 0, nullptr);
        mContext = rask_ucontext{};
    }

    void* get() const noexcept { return mContext.udata; }

private:
    static bool Counted(const rask_ucontext& c) noexcept
    {
        return c.udata != nullptr && c.retain != nullptr && c.release != nullptr;
    }
    static void Retain(const rask_ucontext& c) noexcept
    {
        if (Counted(c))
            c.retain(c.udata, nullptr);
    }

    rask_ucontext mContext{};
};

} // namespace rask_internal
