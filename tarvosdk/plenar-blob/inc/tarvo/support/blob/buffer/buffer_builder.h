// Builds a byte buffer blob, whose bytes the caller writes in place. Belongs to
// its creator (one thread at a time), who ends it with destroy() whether or
// not build() was called.
#pragma once

#include "tarvo/buffer_builder_like.h"
#include "tarvo/support/blob/buffer/buffer_blob.h"
#include "tarvo/support/blob/buffer/byte_blob_builder.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

// "buffer_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class buffer_builder final : public byte_blob_builder<buffer_builder, buffer_builder_like> {
public:
    using byte_blob_builder::byte_blob_builder;

    // Exactly `size` bytes: new bytes zero, kept bytes preserved.
    // kS_FAILED when the memory cannot be had (the bytes stay as they were).
    int setupBuffer(std::uint32_t size) override;
    // The start of the bytes (null while empty); the length goes to `*size`.
    std::uint8_t* allocBuffer(std::uint32_t* size) override;

private:
    friend byte_blob_builder;
    using blob_type = buffer_blob;

    ~buffer_builder() = default;

    static const void* findFace(const buffer_builder* self, const char* name) noexcept;
};

} // namespace Tarvo::Support::Internal
