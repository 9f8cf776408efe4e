// Builds a make/model track blob. Belongs to its creator (one thread at a
// time), who ends it with destroy() whether or not build() was called.
#pragma once

#include "tarvo/mmr_track_like.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

// "mmr_track_builder_like" and "like" -> the typed face; "blob_builder_like"
// and "destroyable_like" -> the builder face.
class mmr_track_builder final : public blob_builder_like, public mmr_track_builder_like {
public:
    mmr_track_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    int setup(const char* make, const char* model, const char* vehicleClass,
              float makeConfidence, float modelConfidence, float classConfidence) override;

    // Texts move into the blob; the builder stays valid with empty texts.
    // No check that setup() was called.
    blob_like* build() override;
    void destroy() override;

private:
    ~mmr_track_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::string mMake;
    std::string mModel;
    std::string mClass;
    float mMakeConfidence = 0;
    float mModelConfidence = 0;
    float mClassConfidence = 0;
};

} // namespace Tarvo::Support::Internal
