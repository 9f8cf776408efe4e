// Builds a speed-camera track blob. Belongs to its creator (one thread at a
// time), who ends it with destroy() whether or not build() was called.
#pragma once

#include "tarvo/speedcam_track_like.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

// "speedcam_track_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class speedcam_track_builder final : public blob_builder_like, public speedcam_track_builder_like {
public:
    speedcam_track_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    int setup(double speed) override;

    blob_like* build() override;
    void destroy() override;

private:
    ~speedcam_track_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    double mSpeed = 0;
};

} // namespace Tarvo::Support::Internal
