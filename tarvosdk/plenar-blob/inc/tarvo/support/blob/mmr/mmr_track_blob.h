// The make/model track blob: three texts and three confidences, fixed at
// build time, read through the reader embedded in the blob (reading
// allocates nothing).
#pragma once

#include "tarvo/mmr_track_like.h"
#include "tarvo/support/blob/blob.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

struct mmr_track_values {
    std::string make;
    std::string model;
    std::string vehicleClass;
    float makeConfidence = 0;
    float modelConfidence = 0;
    float classConfidence = 0;
};

class mmr_track_blob final : public blob {
public:
    mmr_track_blob(std::uint64_t ts, std::string ref, std::string format, mmr_track_values values) noexcept;

    // The embedded reader's blob_reader_like face, the same every time.
    blob_reader_like* createReader() override;

    // "mmr_track_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing: the reader lives as long as its blob.
    class reader final : public mmr_track_reader_like, public blob_reader_like {
    public:
        explicit reader(const mmr_track_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        const char* getMake() const override;
        const char* getModel() const override;
        const char* getClass() const override;
        float getMakeConfidence() const override;
        float getModelConfidence() const override;
        float getClassConfidence() const override;

    private:
        const mmr_track_blob& mBlob;
    };

private:
    ~mmr_track_blob() override = default;

    reader mReader;
    mmr_track_values mValues;
};

} // namespace Tarvo::Support::Internal
