// Enumerating the trajectory of a scene item.
#include "tarvo/support/anpr_unit/blob/vrpb_scene_item_point_enumerator.h"

#include "tarvo/support/query_faces.h"

#include <algorithm>

namespace Tarvo::Support::AnprUnit {
namespace {

using point_enumerator = vrpb_scene::scene_item_point_enumerator;
using point_position = Tarvo::Support::Internal::enum_position<std::uint16_t>;

// All four query names resolve to the one point-enumerator face.
constexpr face_entry<point_enumerator> kFaces[] = {
    {"anpr_scene_item_point_enumerator_like", &face_of<point_enumerator, anpr_scene_item_point_enumerator_like>},
    {"enumerator_like", &face_of<point_enumerator, anpr_scene_item_point_enumerator_like>},
    {"destroyable_like", &face_of<point_enumerator, anpr_scene_item_point_enumerator_like>},
    {"like", &face_of<point_enumerator, anpr_scene_item_point_enumerator_like>},
};

} // namespace

const void* vrpb_scene::scene_item_point_enumerator::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* vrpb_scene::scene_item_point_enumerator::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

void vrpb_scene::scene_item_point_enumerator::destroy()
{
    // The enumerator deletes itself, so it must come from new, as scene_item::getPoints()
    // allocates it.
    delete this;
}

void vrpb_scene::scene_item_point_enumerator::reset()
{
    mPosition.reset();
}

bool vrpb_scene::scene_item_point_enumerator::moveNext()
{
    return mPosition.moveNext(count());
}

const point2<short>* vrpb_scene::scene_item_point_enumerator::getCurrent()
{
    // nullptr is returned when the position reports no current point.
    if (!mPosition.current(count()))
        return nullptr;
    // Unlike the item enumerator, this hands out a pointer straight into the point vector, valid
    // while that vector lives.
    return &(*mPoints)[mPosition.index()];
}

std::size_t vrpb_scene::scene_item_point_enumerator::count() const noexcept
{
    // A null point list counts as zero, so moveNext() fails at once and getCurrent() returns
    // nullptr. Otherwise the count is capped at the 16-bit position type's kCapacity, so a list
    // longer than that only yields its first kCapacity points.
    return mPoints != nullptr ? std::min(mPoints->size(), point_position::kCapacity) : 0;
}

} // namespace Tarvo::Support::AnprUnit
