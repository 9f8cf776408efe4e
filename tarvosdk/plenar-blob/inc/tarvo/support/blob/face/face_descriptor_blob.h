// The face descriptor blob: bytes fixed at build time, read through the reader
// embedded in the blob.
#pragma once

#include "tarvo/face_descriptor_like.h"
#include "tarvo/support/blob/blob.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

class face_descriptor_blob final : public blob {
public:
    face_descriptor_blob(std::uint64_t ts, std::string ref, std::string format, std::vector<std::uint8_t> bytes) noexcept;

    blob_reader_like* createReader() override;

    // "face_descriptor_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing.
    class reader final : public face_descriptor_reader_like, public blob_reader_like {
    public:
        explicit reader(const face_descriptor_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        std::uint32_t getDescriptorSize() const override;
        // Null when empty.
        const std::uint8_t* getDescriptor() const override;

    private:
        const face_descriptor_blob& mBlob;
    };

private:
    ~face_descriptor_blob() override = default;

    reader mReader;
    std::vector<std::uint8_t> mBytes;
};

} // namespace Tarvo::Support::Internal
