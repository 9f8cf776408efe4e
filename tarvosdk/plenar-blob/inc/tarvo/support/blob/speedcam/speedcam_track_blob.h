// The speed-camera track blob: one speed, read through the reader embedded in
// the blob.
#pragma once

#include "tarvo/speedcam_track_like.h"
#include "tarvo/support/blob/blob.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

class speedcam_track_blob final : public blob {
public:
    speedcam_track_blob(std::uint64_t ts, std::string ref, std::string format, double speed) noexcept;

    blob_reader_like* createReader() override;

    // "speedcam_track_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing.
    class reader final : public speedcam_track_reader_like, public blob_reader_like {
    public:
        explicit reader(const speedcam_track_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        double getSpeed() const override;

    private:
        const speedcam_track_blob& mBlob;
    };

private:
    ~speedcam_track_blob() override = default;

    reader mReader;
    double mSpeed;
};

} // namespace Tarvo::Support::Internal
