// The track blob and its embedded reader.
#include "tarvo/support/anpr_unit/blob/vrpb_track.h"

#include "rask/iso3166.h"
#include "tarvo/support/anpr_unit/blob/plate_direction.h"
#include "tarvo/support/anpr_unit/blob/vrpb_track_alarm_enumerator.h"
#include "tarvo/support/anpr_unit/blob/vrpb_track_item_enumerator.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <algorithm>
#include <new>

namespace Tarvo::Support::AnprUnit {
namespace {

using track_reader = vrpb_track::track_reader;

// Query names for the track reader: "like" is an alias of the track-reader face, and
// "destroyable_like" gives the same blob_reader_like face as "blob_reader_like".
constexpr face_entry<track_reader> kReaderFaces[] = {
    {"anpr_track_reader_like", &face_of<track_reader, anpr_track_reader_like>},
    {"like", &face_of<track_reader, anpr_track_reader_like>},
    {"blob_reader_like", &face_of<track_reader, blob_reader_like>},
    {"destroyable_like", &face_of<track_reader, blob_reader_like>},
};

// One of the two country-name getters: which library call names the
// country, and the texts its log lines carry.
struct country_getter {
    // Library call that turns the looked-up country element into a name.
    const char* (*name)(const rask_iso3166_elem*);
    // Function name the log lines are tagged with, so failures show up under the public getter.
    const char* function;
    // printf format taking the country number as its one %d.
    const char* nameFailure;
};

constexpr country_getter kCountry2{&RaskISO3166cname2, "getCounry2", "fail: RaskISO3166cname2 (county-num:%d)"};
constexpr country_getter kCountry3{&RaskISO3166cname3, "getCounry3", "fail: RaskISO3166cname3 (county-num:%d)"};

// The library's error record with a buffer of our own, empty in case the
// library leaves no text.
struct library_error {
    // The record is handed the size and address of the object's own text buffer. text[0] is
    // cleared so that the failure log prints an empty string when the library writes nothing.
    library_error() noexcept
        : record{0, 0, sizeof text, text}
    {
        text[0] = '\0';
    }
    // Copying is deleted because record holds a pointer into this object's text; a copy would
    // still point at the original's buffer.
    library_error(const library_error&) = delete;
    library_error& operator=(const library_error&) = delete;

    char text[OBEL_ERROR_TEXT_SIZE];
    obel_error record;
};

const char* _T_country_name(std::uint32_t templateCode, const country_getter& getter)
{
    // A template code of 0 yields nullptr without any lookup or log line.
    if (templateCode == 0)
        return nullptr;
    // The country number is the code's bits above bit 20, e.g. 0x12345678 >> 20 = 0x123 = 291.
    const auto number = static_cast<std::int32_t>(templateCode >> 20);
    library_error error;
    const rask_iso3166_elem* country = RaskISO3166elembynum_1(nullptr, number, &error.record);
    // When the lookup fails, the library's error text is logged under the getter's name and
    // nullptr is returned.
    if (country == nullptr) {
        TARVO_LOG_AS(getter.function, kLOG_ERROR, "fail: RaskISO3166elembynum_1 (county-num:%d, %s)", number,
                     error.text);
        return nullptr;
    }
    const char* name = getter.name(country);
    // A null name is logged and also returned as nullptr.
    if (name == nullptr)
        TARVO_LOG_AS(getter.function, kLOG_ERROR, getter.nameFailure, number);
    return name;
}

// The first observation made at `ts`, the primary list searched first.
const vrp_static* _T_find(const vrp_track_items& items, std::uint64_t ts) noexcept
{
    // The primary list is searched before the secondary list, and the first observation with an
    // exactly equal ts wins. For a track made by Blob__CreateAnprTrack the secondary list is
    // empty.
    for (const auto* list : {&items.primary, &items.secondary}) {
        auto found = std::find_if(list->begin(), list->end(), [ts](const vrp_static& o) { return o.ts == ts; });
        if (found != list->end())
            return &*found;
    }
    return nullptr;
}

} // namespace

// A track blob carries an empty ref string. Its two observation lists go into mItems, and the
// embedded reader is bound to this blob.
vrpb_track::vrpb_track(std::uint64_t ts, vrp_track track) noexcept
    : blob(ts, std::string(), kBLOB_ANPR_TRACK)
    , mFrame(std::move(track.frame))
    , mAlarms(std::move(track.alarms))
    , mText(std::move(track.text))
    , mTemplate(track.template_code)
    , mConfidence(track.confidence)
    , mItems{std::move(track.primary), std::move(track.secondary)}
    , mStat(track.stat)
    , mEngineRef(track.engine_ref)
    , mReader(*this)
{
}

blob_reader_like* vrpb_track::createReader()
{
    // Every call returns the same embedded reader, which lives only as long as the blob.
    return &mReader;
}

const void* vrpb_track::track_reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* vrpb_track::track_reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

std::uint8_t vrpb_track::track_reader::getEngineRef() const
{
    return mTrack.mEngineRef;
}

std::uint8_t vrpb_track::track_reader::getStat() const
{
    return mTrack.mStat;
}

alarm_enumerator_like* vrpb_track::track_reader::getAlarms() const
{
    // Each call allocates a new alarm enumerator, nullptr on allocation failure, which the caller
    // releases with destroy().
    return new (std::nothrow) alarm_enumerator(mTrack.mAlarms);
}

anpr_track_item_enumerator_like* vrpb_track::track_reader::getItems() const
{
    // Only the primary list is enumerated. The track's text and template go with it so that each
    // item's getPlateDist() can compare itself against the whole track.
    return new (std::nothrow) track_item_enumerator(&mTrack.mItems.primary, mTrack.mText, mTrack.mTemplate);
}

std::uint32_t vrpb_track::track_reader::getSize() const
{
    // The size counts both lists, so it exceeds what getItems() enumerates whenever the secondary
    // list is not empty; the sum is narrowed to 32 bits.
    return static_cast<std::uint32_t>(mTrack.mItems.primary.size() + mTrack.mItems.secondary.size());
}

const wchar_t* vrpb_track::track_reader::getText() const
{
    return mTrack.mText.c_str();
}

std::uint32_t vrpb_track::track_reader::getTemplate() const
{
    return mTrack.mTemplate;
}

const char* vrpb_track::track_reader::getCounry2() const
{
    // Two-letter country name for the track's template, or nullptr when the template is 0 or the
    // lookup fails.
    return _T_country_name(mTrack.mTemplate, kCountry2);
}

const char* vrpb_track::track_reader::getCounry3() const
{
    return _T_country_name(mTrack.mTemplate, kCountry3);
}

float vrpb_track::track_reader::getConfidence() const
{
    return mTrack.mConfidence;
}

// A track without observations (which the adapter never reports) has no
// time span; 0 rather than a read past the end.
std::uint64_t vrpb_track::track_reader::getMinTs() const
{
    const auto& primary = mTrack.mItems.primary;
    // The earliest time is taken as the front of the primary list, which relies on that list being
    // in ascending time order.
    return primary.empty() ? 0 : primary.front().ts;
}

std::uint64_t vrpb_track::track_reader::getMaxTs() const
{
    const auto& primary = mTrack.mItems.primary;
    const auto& secondary = mTrack.mItems.secondary;
    // Each list's back is taken as its latest observation; e.g. primary ending at 500 and
    // secondary at 700 gives 700, and both lists empty gives 0.
    std::uint64_t last = primary.empty() ? 0 : primary.back().ts;
    if (!secondary.empty())
        last = std::max(last, secondary.back().ts);
    return last;
}

bool vrpb_track::track_reader::getQuad(std::uint64_t ts, quad2_i16* quad) const
{
    // The result is false when no observation has exactly this ts. A null quad with a match still
    // returns true, so the call can be used just to test for presence.
    const vrp_static* found = _T_find(mTrack.mItems, ts);
    if (found == nullptr)
        return false;
    if (quad != nullptr)
        *quad = found->quad;
    return true;
}

bool vrpb_track::track_reader::getVehicleRect(std::uint64_t ts, rect2_i16* rect) const
{
    const vrp_static* found = _T_find(mTrack.mItems, ts);
    // An observation whose car_rect is all zeros counts as having no vehicle rect, so false is
    // returned even though the observation exists.
    if (found == nullptr || found->car_rect == rect2_i16{0, 0, 0, 0})
        return false;
    if (rect != nullptr)
        *rect = found->car_rect;
    return true;
}

int vrpb_track::track_reader::getDirection() const
{
    // The direction is computed from the primary list alone.
    return TrackDirection(mTrack.mItems.primary);
}

} // namespace Tarvo::Support::AnprUnit
