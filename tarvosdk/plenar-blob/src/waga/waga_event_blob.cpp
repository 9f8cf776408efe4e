// The weigh-station event blob and its embedded reader.
#include "tarvo/support/blob/waga/waga_event_blob.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using event_reader = waga_event_blob::reader;

// "like" resolves to the weigh-station reader face, and "destroyable_like" to blob_reader_like.
constexpr face_entry<event_reader> kReaderFaces[] = {
    {"waga_event_reader_like", &face_of<event_reader, waga_event_reader_like>},
    {"like", &face_of<event_reader, waga_event_reader_like>},
    {"blob_reader_like", &face_of<event_reader, blob_reader_like>},
    {"destroyable_like", &face_of<event_reader, blob_reader_like>},
};

} // namespace

waga_event_blob::waga_event_blob(std::uint64_t ts, std::string ref, std::string format,
                                 waga_event_values values) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mValues(std::move(values))
{
}

blob_reader_like* waga_event_blob::createReader()
{
    // The same embedded reader is returned on every call.
    return &mReader;
}

const void* waga_event_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* waga_event_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

// The getters read the blob's stored values directly. The text getters return c_str pointers that
// stay valid only while the blob lives.
std::uint64_t waga_event_blob::reader::getEventId() const { return mBlob.mValues.eventId; }
// The event time is the blob's own timestamp, given to the builder's constructor, not a field of
// the setup values.
std::uint64_t waga_event_blob::reader::getEventTs() const { return mBlob.getTs(); }
std::uint32_t waga_event_blob::reader::getEventDur() const { return mBlob.mValues.eventDur; }
const char* waga_event_blob::reader::getVrpProvider() const { return mBlob.mValues.vrpProvider.c_str(); }
const char* waga_event_blob::reader::getVrpFront() const { return mBlob.mValues.vrpFront.c_str(); }
// The front and back W values are signed 8-bit, so they range from -128 to 127.
std::int8_t waga_event_blob::reader::getVrpFrontW() const { return mBlob.mValues.vrpFrontW; }
const char* waga_event_blob::reader::getVrpBack() const { return mBlob.mValues.vrpBack.c_str(); }
std::int8_t waga_event_blob::reader::getVrpBackW() const { return mBlob.mValues.vrpBackW; }
std::uint32_t waga_event_blob::reader::getVehicleSpeed() const { return mBlob.mValues.vehicleSpeed; }
std::uint32_t waga_event_blob::reader::getVehicleWeight() const { return mBlob.mValues.vehicleWeight; }
std::uint32_t waga_event_blob::reader::getVehicleClass() const { return mBlob.mValues.vehicleClass; }
const char* waga_event_blob::reader::getAxleLayout() const { return mBlob.mValues.axleLayout.c_str(); }
std::uint32_t waga_event_blob::reader::getAxleCount() const { return mBlob.mValues.axleCount; }
std::uint32_t waga_event_blob::reader::getSizeH() const { return mBlob.mValues.sizeH; }
std::uint32_t waga_event_blob::reader::getSizeW() const { return mBlob.mValues.sizeW; }
std::uint32_t waga_event_blob::reader::getSizeL() const { return mBlob.mValues.sizeL; }
const char* waga_event_blob::reader::getLaneName() const { return mBlob.mValues.laneName.c_str(); }
std::int32_t waga_event_blob::reader::getLaneTemp() const { return mBlob.mValues.laneTemp; }

} // namespace Tarvo::Support::Internal
