// An owning handle to one reference of a counted recognition library image.
//
// adopt() takes over a reference the caller holds (the one RaskImageCreate
// gives); retain() takes a new one with RaskImageRetain. The handle gives its
// reference up with RaskImageRelease when reset or destroyed. Move-only; not
// thread safe itself (the image's count is).
#pragma once

#include "rask/rask_image.h"

#include <utility>

namespace Tarvo::Support::Internal {

class rask_image_ptr {
public:
    rask_image_ptr() noexcept = default;
    rask_image_ptr(rask_image_ptr&& other) noexcept
        : mImage(std::exchange(other.mImage, nullptr))
    {
    }
    rask_image_ptr& operator=(rask_image_ptr&& other) noexcept
    {
        rask_image_ptr(std::move(other)).swap(*this);
        return *this;
    }
    rask_image_ptr(const rask_image_ptr&) = delete;
    rask_image_ptr& operator=(const rask_image_ptr&) = delete;
    ~rask_image_ptr() { reset(); }

    static rask_image_ptr adopt(rask_image* image) noexcept
    {
        rask_image_ptr handle;
        handle.mImage = image;
        return handle;
    }

    static rask_image_ptr retain(rask_image* image) noexcept
    {
        if (image != nullptr)
            RaskImageRetain(image, 0);
        return adopt(image);
    }

    rask_image* get() const noexcept { return mImage; }
    explicit operator bool() const noexcept { return mImage != nullptr; }

    void reset() noexcept
    {
        if (rask_image* image = std::exchange(mImage, nullptr))
            RaskImageRelease(image, 0, 0);
    }

    void swap(rask_image_ptr& other) noexcept { std::swap(mImage, other.mImage); }

private:
    rask_image* mImage = nullptr;
};

} // namespace Tarvo::Support::Internal
