// The byte buffer blob: bytes fixed at build time, read through the reader
// embedded in the blob.
#pragma once

#include "tarvo/buffer_reader_like.h"
#include "tarvo/support/blob/blob.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

class buffer_blob final : public blob {
public:
    buffer_blob(std::uint64_t ts, std::string ref, std::string format, std::vector<std::uint8_t> bytes) noexcept;

    blob_reader_like* createReader() override;

    // "buffer_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing.
    class reader final : public buffer_reader_like, public blob_reader_like {
    public:
        explicit reader(const buffer_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        std::uint32_t getBufferSize() const override;
        // Null when empty.
        const std::uint8_t* getBuffer() const override;

    private:
        const buffer_blob& mBlob;
    };

private:
    ~buffer_blob() override = default;

    reader mReader;
    std::vector<std::uint8_t> mBytes;
};

} // namespace Tarvo::Support::Internal
