// Building face scene blobs.
#include "tarvo/support/blob/face/face_scene_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/face/face_scene_blob.h"
#include "tarvo/support/blob/face/face_scene_item_enumerator.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

// Face names of the scene builder; destroyable_like resolves through blob_builder_like.
constexpr face_entry<face_scene_builder> kFaces[] = {
    {"face_scene_builder_like", &face_of<face_scene_builder, face_scene_builder_like>},
    {"like", &face_of<face_scene_builder, face_scene_builder_like>},
    {"blob_builder_like", &face_of<face_scene_builder, blob_builder_like>},
    {"destroyable_like", &face_of<face_scene_builder, blob_builder_like>},
};

} // namespace

// Only the header values are taken here; items arrive later through putSceneItem.
face_scene_builder::face_scene_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* face_scene_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* face_scene_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

// Appends one item in call order, without checking ids for duplicates or confidence ranges. The
// limit is the enumerator's kCapacity, so a built scene never holds more items than its enumerator
// is sized for. For example, once kCapacity items are stored, the next call logs "scene full" and
// returns kS_FAILED.
int face_scene_builder::putSceneItem(const std::uint64_t& id, const rect2_i16& bbox, float confidence)
{
    if (mItems.size() >= face_scene_item_enumerator::kCapacity) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (scene full, %zu items)", mItems.size());
        return kS_FAILED;
    }
    try {
        mItems.emplace_back(id, bbox, confidence);
    } catch (const std::bad_alloc&) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return kS_FAILED;
    }
    return kS_OK;
}

// Moves the collected state into a new blob. The allocation runs before the constructor arguments
// are built, so on out-of-memory nothing has been moved and the builder keeps its contents for
// another try. mTs is not reset, so a later build reuses the same timestamp.
blob_like* face_scene_builder::build()
{
    auto* blob = new (std::nothrow) face_scene_blob(mTs, std::move(mRef), std::move(mFormat), std::move(mItems));
    if (blob == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    // The fields are cleared after the move because a moved-from string or vector has unspecified
    // contents. Clearing them leaves the builder empty for the next scene.
    mRef.clear();
    mFormat.clear();
    mItems.clear();
    return blob;
}

void face_scene_builder::destroy()
{
    // Valid only for builders created with new.
    delete this;
}

} // namespace Tarvo::Support::Internal
