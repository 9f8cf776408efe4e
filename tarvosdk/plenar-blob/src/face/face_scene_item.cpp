// A face scene item's names.
#include "tarvo/support/blob/face/face_scene_item.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

// Only two names are listed. An item answers to its own face and "like", but not to
// destroyable_like the way the readers and builders do.
constexpr face_entry<face_scene_item> kFaces[] = {
    {"face_scene_item_like", &face_of<face_scene_item, face_scene_item_like>},
    {"like", &face_of<face_scene_item, face_scene_item_like>},
};

} // namespace

// Resolves `name` against the item's two-entry table.
const void* face_scene_item::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* face_scene_item::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

} // namespace Tarvo::Support::Internal
