// Enumerating the alarm names of a track blob.
#include "tarvo/support/anpr_unit/blob/vrpb_track_alarm_enumerator.h"

#include "tarvo/support/query_faces.h"

#include <algorithm>

namespace Tarvo::Support::AnprUnit {
namespace {

using alarm_enumerator = vrpb_track::alarm_enumerator;

// All four query names resolve to the one alarm-enumerator face.
constexpr face_entry<alarm_enumerator> kFaces[] = {
    {"alarm_enumerator_like", &face_of<alarm_enumerator, alarm_enumerator_like>},
    {"enumerator_like", &face_of<alarm_enumerator, alarm_enumerator_like>},
    {"destroyable_like", &face_of<alarm_enumerator, alarm_enumerator_like>},
    {"like", &face_of<alarm_enumerator, alarm_enumerator_like>},
};

} // namespace

const void* vrpb_track::alarm_enumerator::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* vrpb_track::alarm_enumerator::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

void vrpb_track::alarm_enumerator::destroy()
{
    // The enumerator deletes itself, so it must come from new, as track_reader::getAlarms()
    // allocates it.
    delete this;
}

void vrpb_track::alarm_enumerator::reset()
{
    mPosition.reset();
}

bool vrpb_track::alarm_enumerator::moveNext()
{
    return mPosition.moveNext(count());
}

const char* vrpb_track::alarm_enumerator::getCurrent()
{
    if (!mPosition.current(count()))
        return nullptr;
    // The text returned is the stored alarm string's own buffer, valid while that alarm list lives
    // and is unchanged.
    return mAlarms[mPosition.index()].c_str();
}

std::size_t vrpb_track::alarm_enumerator::count() const noexcept
{
    // The count is capped at kMaxAlarms, the limit Blob__CreateAnprTrack already trims the alarms
    // to.
    return std::min(mAlarms.size(), kMaxAlarms);
}

} // namespace Tarvo::Support::AnprUnit
