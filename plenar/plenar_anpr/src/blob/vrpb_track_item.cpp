// The observation view of track enumerators.
#include "tarvo/support/anpr_unit/blob/vrpb_track_item.h"

#include "tarvo/support/anpr_unit/blob/plate_dist.h"
#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::AnprUnit {
namespace {

using track_item = vrpb_track::track_item;

// Only two query names are known to a track item, and "like" is an alias of its single face.
constexpr face_entry<track_item> kFaces[] = {
    {"anpr_track_item_like", &face_of<track_item, anpr_track_item_like>},
    {"like", &face_of<track_item, anpr_track_item_like>},
};

} // namespace

const void* vrpb_track::track_item::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* vrpb_track::track_item::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

std::uint64_t vrpb_track::track_item::getTs() const
{
    // Every getter reads through mObservation with no null check, so the view must be pointing at
    // an observation before it is queried.
    return mObservation->ts;
}

std::uint64_t vrpb_track::track_item::getId() const
{
    return mObservation->id;
}

void vrpb_track::track_item::getQuad(quad2_i16* quad) const
{
    if (quad != nullptr)
        *quad = mObservation->quad;
}

void vrpb_track::track_item::getCarRect(rect2_i16* rect) const
{
    if (rect != nullptr)
        *rect = mObservation->car_rect;
}

const wchar_t* vrpb_track::track_item::getText() const
{
    // The observation's own text is returned, not a copy.
    return mObservation->text;
}

std::uint32_t vrpb_track::track_item::getTemplate() const
{
    return mObservation->template_code;
}

std::uint8_t vrpb_track::track_item::getWeight() const
{
    return mObservation->weight;
}

int vrpb_track::track_item::getPlateDist() const
{
    // The distance compares this observation's text and template with the whole track's text and
    // template that the view holds, using PlateDist.
    return PlateDist(mObservation->text, mObservation->template_code, mTrackText.c_str(), mTrackTemplate);
}

} // namespace Tarvo::Support::AnprUnit
