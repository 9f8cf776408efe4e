// Builds a face track blob. Belongs to its creator (one thread at a time),
// who ends it with destroy() whether or not build() was called.
#pragma once

#include "tarvo/face_track_like.h"
#include "tarvo/support/blob/face/face_track_values.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

// "face_track_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class face_track_builder final : public blob_builder_like, public face_track_builder_like {
public:
    face_track_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // kS_INVALID_PARAMS for state 0, nothing stored.
    int setupTrack(const std::uint64_t& id, std::uint8_t state, const std::uint64_t& minTs,
                   const std::uint64_t& maxTs, const std::uint64_t& bestTs, const rect2_i16& bbox) override;

    // No check that setupTrack() was called: such a blob reads all zero.
    blob_like* build() override;
    void destroy() override;

private:
    ~face_track_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    face_track_values mValues;
};

} // namespace Tarvo::Support::Internal
