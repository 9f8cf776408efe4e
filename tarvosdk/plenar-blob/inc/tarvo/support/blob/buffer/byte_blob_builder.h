// The base of the builders whose blob is one run of bytes the caller writes
// in place (buffer_builder, face_descriptor_builder): the texts, the bytes,
// the builder operations and the sizing both kinds share.
//
// `Derived` is the final builder: it names its `blob_type` (constructed as
// blob_type(ts, ref, format, bytes)), answers its names through `findFace` (its
// own name table) and maps the sizing operations of its `Face` onto
// resizeBytes and bytes. The slot order is the interfaces' own.
//
// Belongs to its creator (one thread at a time), who ends it with destroy()
// whether or not build() was called.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/status.h"
#include "tarvo/support/log.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Tarvo::Support::Internal {

template <class Derived, class Face>
class byte_blob_builder : public blob_builder_like, public Face {
public:
    byte_blob_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
        : mTs(ts)
        , mRef(std::move(ref))
        , mFormat(std::move(format))
    {
    }
    byte_blob_builder(const byte_blob_builder&) = delete;
    byte_blob_builder& operator=(const byte_blob_builder&) = delete;

    const void* queryConstLike(const char* name) const override
    {
        return Derived::findFace(static_cast<const Derived*>(this), name);
    }
    void* queryLike(const char* name) override { return const_cast<void*>(queryConstLike(name)); }

    // The bytes move into the blob; the builder is left empty.
    blob_like* build() override
    {
        auto* blob = new (std::nothrow)
            typename Derived::blob_type(mTs, std::move(mRef), std::move(mFormat), std::move(mBytes));
        if (blob == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
            return nullptr;
        }
        mRef.clear();
        mFormat.clear();
        mBytes.clear();
        return blob;
    }
    void destroy() override { delete static_cast<Derived*>(this); }

protected:
    ~byte_blob_builder() = default;

    // Exactly `size` bytes: new bytes zero, kept bytes preserved. kS_FAILED,
    // logged under `operation`, when the memory cannot be had (the bytes stay
    // as they were).
    int resizeBytes(const char* operation, std::uint32_t size) noexcept
    {
        try {
            mBytes.resize(size);
        } catch (const std::exception&) {
            TARVO_LOG_AS(operation, kLOG_ERROR, "fail: kS_FAILED (out of memory, size:%u)", static_cast<unsigned>(size));
            return kS_FAILED;
        }
        return kS_OK;
    }

    // The start of the bytes (null while empty); the length goes to `*size`.
    std::uint8_t* bytes(std::uint32_t* size) noexcept
    {
        if (size != nullptr)
            *size = static_cast<std::uint32_t>(mBytes.size());
        return mBytes.empty() ? nullptr : mBytes.data();
    }

private:
    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::vector<std::uint8_t> mBytes;
};

} // namespace Tarvo::Support::Internal
