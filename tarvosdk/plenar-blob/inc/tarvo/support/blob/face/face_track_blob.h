// The face track blob: values fixed at build time, read through the reader
// embedded in the blob.
#pragma once

#include "tarvo/face_track_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/face/face_track_values.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

class face_track_blob final : public blob {
public:
    face_track_blob(std::uint64_t ts, std::string ref, std::string format, const face_track_values& values) noexcept;

    blob_reader_like* createReader() override;

    // "face_track_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing.
    class reader final : public face_track_reader_like, public blob_reader_like {
    public:
        explicit reader(const face_track_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        std::uint64_t getId() const override;
        std::uint8_t getState() const override;
        std::uint64_t getMinTs() const override;
        std::uint64_t getMaxTs() const override;
        std::uint64_t getBestTs() const override;
        // False also for a null `out`.
        bool getBbox(std::uint64_t ts, rect2_i16* out) const override;

    private:
        const face_track_blob& mBlob;
    };

private:
    ~face_track_blob() override = default;

    reader mReader;
    face_track_values mValues;
};

} // namespace Tarvo::Support::Internal
