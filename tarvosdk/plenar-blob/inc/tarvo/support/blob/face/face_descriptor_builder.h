// Builds a face descriptor blob, whose bytes the caller writes in place. Belongs to
// its creator (one thread at a time), who ends it with destroy() whether or
// not build() was called.
#pragma once

#include "tarvo/face_descriptor_like.h"
#include "tarvo/support/blob/buffer/byte_blob_builder.h"
#include "tarvo/support/blob/face/face_descriptor_blob.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

// "face_descriptor_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class face_descriptor_builder final : public byte_blob_builder<face_descriptor_builder, face_descriptor_builder_like> {
public:
    using byte_blob_builder::byte_blob_builder;

    // Exactly `size` bytes: new bytes zero, kept bytes preserved.
    // kS_FAILED when the memory cannot be had (the bytes stay as they were).
    int setupDescriptor(std::uint32_t size) override;
    // The start of the bytes (null while empty); the length goes to `*size`.
    std::uint8_t* allocDescriptor(std::uint32_t* size) override;

private:
    friend byte_blob_builder;
    using blob_type = face_descriptor_blob;

    ~face_descriptor_builder() = default;

    static const void* findFace(const face_descriptor_builder* self, const char* name) noexcept;
};

} // namespace Tarvo::Support::Internal
