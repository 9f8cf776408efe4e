// One face of a face scene: id, bounding box and confidence. A value owned by
// the scene (builder, then blob); handed out borrowed.
#pragma once

#include "tarvo/face_scene_like.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

// Answers "face_scene_item_like" and "like".
class face_scene_item final : public face_scene_item_like {
public:
    face_scene_item(std::uint64_t id, const rect2_i16& bbox, float confidence) noexcept
        : mId(id)
        , mBbox(bbox)
        , mConfidence(confidence)
    {
    }
    face_scene_item(const face_scene_item&) noexcept = default;
    face_scene_item& operator=(const face_scene_item&) noexcept = default;
    ~face_scene_item() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    std::uint64_t getId() const override { return mId; }
    const rect2_i16& getBbox() const override { return mBbox; }
    float getConfidence() const override { return mConfidence; }

private:
    std::uint64_t mId;
    rect2_i16 mBbox;
    float mConfidence;
};

} // namespace Tarvo::Support::Internal
