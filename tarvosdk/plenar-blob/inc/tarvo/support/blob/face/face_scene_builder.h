// Builds a face scene blob. Belongs to its creator (one thread at a time),
// who ends it with destroy() whether or not build() was called.
#pragma once

#include "tarvo/face_scene_like.h"
#include "tarvo/support/blob/face/face_scene_item.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

// "face_scene_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class face_scene_builder final : public blob_builder_like, public face_scene_builder_like {
public:
    face_scene_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // kS_FAILED past the items an enumerator can reach.
    int putSceneItem(const std::uint64_t& id, const rect2_i16& bbox, float confidence) override;

    // The items move into the blob in insertion order; the builder is left
    // empty.
    blob_like* build() override;
    void destroy() override;

private:
    ~face_scene_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::vector<face_scene_item> mItems;
};

} // namespace Tarvo::Support::Internal
