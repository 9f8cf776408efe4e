// The blob factory: builder creation for every blob kind.
#include "tarvo/support/blob/blob_factory.h"

#include "tarvo/support/blob/blob_list_builder.h"
#include "tarvo/support/blob/buffer/buffer_builder.h"
#include "tarvo/support/blob/face/face_descriptor_builder.h"
#include "tarvo/support/blob/face/face_scene_builder.h"
#include "tarvo/support/blob/face/face_track_builder.h"
#include "tarvo/support/blob/gpio/gpio_scene_builder.h"
#include "tarvo/support/blob/mmr/mmr_track_builder.h"
#include "tarvo/support/blob/speedcam/speedcam_track_builder.h"
#include "tarvo/support/blob/video/video_frame_builder_create.h"
#include "tarvo/support/blob/waga/waga_event_builder.h"
#include "tarvo/support/blob/wanted/wanted_track_builder.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <exception>

namespace Tarvo::Support::Internal {
namespace {

// Each name maps to a cast of the factory to the named base. "like" uses the same cast as
// "video_frame_factory_like", so the generic face and the video frame face are the same pointer.
constexpr face_entry<blob_factory> kFaces[] = {
    {"video_frame_factory_like", &face_of<blob_factory, video_frame_factory_like>},
    {"mmr_track_factory_like", &face_of<blob_factory, mmr_track_factory_like>},
    {"waga_event_factory_like", &face_of<blob_factory, waga_event_factory_like>},
    {"speedcam_track_factory_like", &face_of<blob_factory, speedcam_track_factory_like>},
    {"face_scene_factory_like", &face_of<blob_factory, face_scene_factory_like>},
    {"face_track_factory_like", &face_of<blob_factory, face_track_factory_like>},
    {"wanted_track_factory_like", &face_of<blob_factory, wanted_track_factory_like>},
    {"gpio_scene_factory_like", &face_of<blob_factory, gpio_scene_factory_like>},
    {"blob_list_factory_like", &face_of<blob_factory, blob_list_factory_like>},
    {"buffer_factory_like", &face_of<blob_factory, buffer_factory_like>},
    {"destroyable_like", &face_of<blob_factory, destroyable_like>},
    {"like", &face_of<blob_factory, video_frame_factory_like>},
};

// Both texts are copied into the builder; a std::string cannot be made from
// null, so a null text is refused here instead of throwing across the
// interface.
bool _T_texts_given(const char* function, const char* ref, const char* format)
{
    // The reference is checked before the format, so when both are null only the aRef message is
    // logged.
    if (ref == nullptr) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: kS_INVALID_PARAMS (aRef)");
        return false;
    }
    if (format == nullptr) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: kS_INVALID_PARAMS (aFormat)");
        return false;
    }
    return true;
}

// For every blob kind except the four frame kinds, the builder is created here. The texts are
// checked first, then the object is allocated. Turning the texts into std::string or running new
// may throw, for example std::bad_alloc when memory is short. That exception is caught here,
// logged with what() and turned into a null return, so nothing propagates across the interface.
template <class Builder>
blob_builder_like* _T_create(const char* function, std::uint64_t ts, const char* ref, const char* format) noexcept
{
    if (!_T_texts_given(function, ref, format))
        return nullptr;
    try {
        return new Builder(ts, ref, format);
    } catch (const std::exception& e) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: exception <%s>", e.what());
        return nullptr;
    }
}

// This always returns null. When a text is missing, only that text's kS_INVALID_PARAMS message is
// logged. Otherwise kS_UNSUPPORTED is logged together with the format, for example "fail:
// kS_UNSUPPORTED (format:FACE/X)".
blob_builder_like* _T_unsupported(const char* function, const char* ref, const char* format)
{
    if (_T_texts_given(function, ref, format))
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: kS_UNSUPPORTED (format:%s)", format);
    return nullptr;
}

} // namespace

// The const and mutable queries share one table, so a name resolves to the same face through
// either one.
const void* blob_factory::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* blob_factory::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

// The four frame operations forward directly to the functions declared in
// video_frame_builder_create.h without going through _T_create. Their null checks, format checks
// and logging happen inside those functions.
blob_builder_like* blob_factory::createPlanarVideoFrameBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return CreatePlanarVideoFrameBuilder(ts, ref, format);
}

blob_builder_like* blob_factory::createPlanarVideoFrameBuilder2(std::uint64_t ts, const char* ref, const char* format)
{
    return CreatePlanarVideoFrameBuilder2(ts, ref, format);
}

blob_builder_like* blob_factory::createPlanarVideoFrameBuilder3(std::uint64_t ts, const char* ref, const char* format)
{
    return CreatePlanarVideoFrameBuilder3(ts, ref, format);
}

blob_builder_like* blob_factory::createBgrFrameBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return CreateBgrFrameBuilder(ts, ref, format);
}

blob_builder_like* blob_factory::createMmrTrackBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    // __func__ passes this method's own name, so a log line names the factory operation that
    // refused, e.g. "createMmrTrackBuilder".
    return _T_create<mmr_track_builder>(__func__, ts, ref, format);
}

blob_builder_like* blob_factory::createWagaEventBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<waga_event_builder>(__func__, ts, ref, format);
}

blob_builder_like* blob_factory::createSpeedcamTrackBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<speedcam_track_builder>(__func__, ts, ref, format);
}

blob_builder_like* blob_factory::createFaceSceneBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<face_scene_builder>(__func__, ts, ref, format);
}

blob_builder_like* blob_factory::createFaceDescriptorBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<face_descriptor_builder>(__func__, ts, ref, format);
}

// The time stamp is unnamed because unsupported kinds never make a builder, so it is never used.
// The texts are still checked so that a null one gets its own message.
blob_builder_like* blob_factory::createFaceAttributesBuilder(std::uint64_t, const char* ref, const char* format)
{
    return _T_unsupported(__func__, ref, format);
}

blob_builder_like* blob_factory::createFaceDemographicsBuilder(std::uint64_t, const char* ref, const char* format)
{
    return _T_unsupported(__func__, ref, format);
}

blob_builder_like* blob_factory::createFaceEmotionsBuilder(std::uint64_t, const char* ref, const char* format)
{
    return _T_unsupported(__func__, ref, format);
}

blob_builder_like* blob_factory::createFaceTrackBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<face_track_builder>(__func__, ts, ref, format);
}

blob_builder_like* blob_factory::createWantedTrackBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<wanted_track_builder>(__func__, ts, ref, format);
}

blob_builder_like* blob_factory::createGpioSceneBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<gpio_scene_builder>(__func__, ts, ref, format);
}

blob_builder_like* blob_factory::createBlobListBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<blob_list_builder>(__func__, ts, ref, format);
}

blob_builder_like* blob_factory::createBufferBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return _T_create<buffer_builder>(__func__, ts, ref, format);
}

// After this call the factory and every face obtained from it through queryLike are dangling,
// because they are all the same object.
void blob_factory::destroy()
{
    delete this;
}

} // namespace Tarvo::Support::Internal
