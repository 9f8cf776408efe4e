// Building weigh-station event blobs.
#include "tarvo/support/blob/waga/waga_event_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/waga/waga_event_blob.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

// "like" resolves to the weigh-station builder face, and "destroyable_like" to blob_builder_like.
constexpr face_entry<waga_event_builder> kFaces[] = {
    {"waga_event_builder_like", &face_of<waga_event_builder, waga_event_builder_like>},
    {"like", &face_of<waga_event_builder, waga_event_builder_like>},
    {"blob_builder_like", &face_of<waga_event_builder, blob_builder_like>},
    {"destroyable_like", &face_of<waga_event_builder, blob_builder_like>},
};

} // namespace

waga_event_builder::waga_event_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* waga_event_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* waga_event_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

// setup may be called again, and each success replaces every value at once. On a refusal, the
// earlier values stay as they were.
int waga_event_builder::setup(std::uint64_t eventId, std::uint32_t eventDur,
                              const char* vrpProvider, const char* aVrpFront, const char* aVrpBack,
                              const char* anAxleLayout, const char* laneName,
                              std::int8_t vrpFrontW, std::int8_t vrpBackW,
                              std::uint32_t vehicleSpeed, std::uint32_t vehicleClass, std::uint32_t axleCount,
                              std::uint32_t vehicleWeight, std::uint32_t sizeH, std::uint32_t sizeW,
                              std::uint32_t sizeL, std::int32_t laneTemp)
{
    // The required plates and axle layout first, in this order; the provider
    // and lane name after them, since a null text cannot be copied either.
    const struct {
        const char* text;
        const char* name;
    } required[] = {
        {aVrpFront, "aVrpFront"},
        {aVrpBack, "aVrpBack"},
        {anAxleLayout, "anAxleLayout"},
        {vrpProvider, "aVrpProvider"},
        {laneName, "aLaneName"},
    };
    // Only the first null text in the table's order is reported. For example, with both aVrpBack
    // and aLaneName null, only aVrpBack is logged.
    for (const auto& r : required) {
        if (r.text == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (%s)", r.name);
            return kS_INVALID_PARAMS;
        }
    }
    try {
        // The texts are copied into the values while the temporary is built. If a copy throws, the
        // assignment never happens and mValues keeps its earlier contents.
        mValues = waga_event_values{eventId, eventDur, vrpProvider, aVrpFront, aVrpBack, anAxleLayout, laneName,
                                    vrpFrontW, vrpBackW, vehicleSpeed, vehicleClass, axleCount, vehicleWeight,
                                    sizeH, sizeW, sizeL, laneTemp};
    } catch (const std::bad_alloc&) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return kS_FAILED;
    }
    return kS_OK;
}

blob_like* waga_event_builder::build()
{
    // If allocation fails, the blob is never constructed, so the builder keeps its ref, format and
    // values.
    auto* blob = new (std::nothrow) waga_event_blob(mTs, std::move(mRef), std::move(mFormat), std::move(mValues));
    if (blob == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    mRef.clear();
    mFormat.clear();
    // The values are reset, so a later build without a new setup gives default values. mTs is
    // kept, so that blob carries the same timestamp.
    mValues = waga_event_values{};
    return blob;
}

void waga_event_builder::destroy()
{
    // The builder must have been created with new, and the caller must not use it after destroy.
    delete this;
}

} // namespace Tarvo::Support::Internal
