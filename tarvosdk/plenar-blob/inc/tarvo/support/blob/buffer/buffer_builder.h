// Builds a byte buffer blob, whose bytes the caller writes in place. Belongs to
// its creator (one thread at a time), who ends it with destroy() whether or
// not build() was called.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/buffer_builder_like.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

// "buffer_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class buffer_builder final : public blob_builder_like, public buffer_builder_like {
public:
    buffer_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // Exactly `size` bytes: new bytes zero, kept bytes preserved.
    // kS_FAILED when the memory cannot be had (the bytes stay as they were).
    int setupBuffer(std::uint32_t size) override;
    // The start of the bytes (null while empty); the length goes to `*size`.
    std::uint8_t* allocBuffer(std::uint32_t* size) override;

    // The bytes move into the blob; the builder is left empty.
    blob_like* build() override;
    void destroy() override;

private:
    ~buffer_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::vector<std::uint8_t> mBytes;
};

} // namespace Tarvo::Support::Internal
