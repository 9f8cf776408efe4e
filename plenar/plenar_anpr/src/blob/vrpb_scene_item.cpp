// The item view of scene enumerators.
#include "tarvo/support/anpr_unit/blob/vrpb_scene_item.h"

#include "tarvo/support/anpr_unit/blob/plate_direction.h"
#include "tarvo/support/anpr_unit/blob/vrpb_scene_item_point_enumerator.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::AnprUnit {
namespace {

using scene_item = vrpb_scene::scene_item;

// Only two query names are known to a scene item, and "like" is an alias of its single face.
constexpr face_entry<scene_item> kFaces[] = {
    {"anpr_scene_item_like", &face_of<scene_item, anpr_scene_item_like>},
    {"like", &face_of<scene_item, anpr_scene_item_like>},
};

} // namespace

const void* vrpb_scene::scene_item::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* vrpb_scene::scene_item::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

// Each call allocates a fresh point enumerator, which is nullptr if allocation fails and must be
// released by the caller with destroy(). The point list may be null; the enumerator's count() then
// treats it as zero points.
anpr_scene_item_point_enumerator_like* vrpb_scene::scene_item::getPoints()
{
    return new (std::nothrow) scene_item_point_enumerator(mItem->points.get());
}

std::uint64_t vrpb_scene::scene_item::getId() const
{
    return mItem->id;
}

int vrpb_scene::scene_item::getDirection() const
{
    // The direction is derived by SceneItemDirection from the same point list that getPoints()
    // enumerates.
    return SceneItemDirection(mItem->points.get());
}

void vrpb_scene::scene_item::getQuad(quad2_i16* quad) const
{
    // A null out-pointer is ignored and nothing is written; getCarRect follows the same rule.
    if (quad != nullptr)
        *quad = mItem->quad;
}

void vrpb_scene::scene_item::getCarRect(rect2_i16* rect) const
{
    if (rect != nullptr)
        *rect = mItem->car_rect;
}

const wchar_t* vrpb_scene::scene_item::getText() const
{
    // This returns a pointer into the item's own string rather than a copy, so it stays valid only
    // while that item is alive and its text is unchanged.
    return mItem->text.c_str();
}

std::uint32_t vrpb_scene::scene_item::getTemplate() const
{
    return mItem->template_code;
}

float vrpb_scene::scene_item::getConfidence() const
{
    return mItem->confidence;
}

} // namespace Tarvo::Support::AnprUnit
