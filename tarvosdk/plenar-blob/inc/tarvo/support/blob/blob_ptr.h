// An owning handle to one reference of a blob.
//
// Constructing or copying a blob_ptr from a pointer retains the blob;
// destroying it releases that reference. adopt() takes over a reference the
// caller already holds (the one build() or BlobListCreate handed out) without
// retaining again. A blob_ptr itself is not thread safe; the blob is.
#pragma once

#include "tarvo/blob_like.h"

#include <utility>

namespace Tarvo::Support {

class blob_ptr {
public:
    blob_ptr() noexcept = default;
    explicit blob_ptr(blob_like* blob) noexcept
        : mBlob(blob)
    {
        if (mBlob != nullptr)
            mBlob->retain();
    }
    blob_ptr(const blob_ptr& other) noexcept
        : blob_ptr(other.mBlob)
    {
    }
    blob_ptr(blob_ptr&& other) noexcept
        : mBlob(std::exchange(other.mBlob, nullptr))
    {
    }
    blob_ptr& operator=(blob_ptr other) noexcept
    {
        std::swap(mBlob, other.mBlob);
        return *this;
    }
    ~blob_ptr()
    {
        if (mBlob != nullptr)
            mBlob->release();
    }

    // Takes over one reference the caller holds.
    static blob_ptr adopt(blob_like* blob) noexcept
    {
        blob_ptr handle;
        handle.mBlob = blob;
        return handle;
    }

    blob_like* get() const noexcept { return mBlob; }
    blob_like* operator->() const noexcept { return mBlob; }
    explicit operator bool() const noexcept { return mBlob != nullptr; }

    // Hands the reference to the caller, who must release it.
    [[nodiscard]] blob_like* detach() noexcept { return std::exchange(mBlob, nullptr); }

    // Releases the held reference (if any) and holds nothing.
    void reset() noexcept { blob_ptr().swap(*this); }

    void swap(blob_ptr& other) noexcept { std::swap(mBlob, other.mBlob); }

private:
    blob_like* mBlob = nullptr;
};

} // namespace Tarvo::Support
