// Enumerating the items of a scene blob.
#include "tarvo/support/anpr_unit/blob/vrpb_scene_item_enumerator.h"

#include "tarvo/support/query_faces.h"

#include <algorithm>

namespace Tarvo::Support::AnprUnit {
namespace {

using item_enumerator = vrpb_scene::scene_item_enumerator;

// All four query names resolve to the one item-enumerator face.
constexpr face_entry<item_enumerator> kFaces[] = {
    {"anpr_scene_item_enumerator_like", &face_of<item_enumerator, anpr_scene_item_enumerator_like>},
    {"enumerator_like", &face_of<item_enumerator, anpr_scene_item_enumerator_like>},
    {"destroyable_like", &face_of<item_enumerator, anpr_scene_item_enumerator_like>},
    {"like", &face_of<item_enumerator, anpr_scene_item_enumerator_like>},
};

} // namespace

const void* vrpb_scene::scene_item_enumerator::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* vrpb_scene::scene_item_enumerator::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

void vrpb_scene::scene_item_enumerator::destroy()
{
    // The enumerator deletes itself, so it must come from new, as getItems() allocates it, and it
    // must not be touched after this call.
    delete this;
}

void vrpb_scene::scene_item_enumerator::reset()
{
    mPosition.reset();
}

bool vrpb_scene::scene_item_enumerator::moveNext()
{
    return mPosition.moveNext(count());
}

anpr_scene_item_like* vrpb_scene::scene_item_enumerator::getCurrent()
{
    // No item is returned while mPosition reports no current entry within count(), as judged by
    // enum_position.
    if (!mPosition.current(count()))
        return nullptr;
    // The single embedded mView is re-pointed at the current item on every call. The returned
    // pointer is therefore the same each time and shows whichever item was fetched last.
    mView.show(mItems[mPosition.index()]);
    return &mView;
}

std::size_t vrpb_scene::scene_item_enumerator::count() const noexcept
{
    // The count is capped at kMaxItems, the same limit Blob__CreateAnprScene trims to, so the
    // position never has to address an index beyond that cap.
    return std::min(mItems.size(), kMaxItems);
}

} // namespace Tarvo::Support::AnprUnit
