// The blob factory: one stateless object answering one factory interface per
// blob kind. A unit creates it with one of the BlobCreate...Factory entry
// points, asks it for the face it needs, and destroys it when done; it may
// hand the video-frame face to the host's media source, which builds frames
// with it on its own thread while the unit uses other faces (the factory has
// no state, so that is safe).
//
// Every builder-creating operation takes the blob's time stamp, reference
// text and format text, and returns the new builder's blob_builder_like face
// (the caller ends it with destroy()), or null when it refuses: both texts
// must be given (a null one is logged at level 1 as
// "fail: kS_INVALID_PARAMS (aRef)" / "(aFormat)"), and the face attributes,
// demographics and emotions kinds are not supported. Nothing throws.
#pragma once

#include "tarvo/blob_list_like.h"
#include "tarvo/buffer_factory_like.h"
#include "tarvo/face_scene_like.h"
#include "tarvo/face_track_like.h"
#include "tarvo/gpio_scene_like.h"
#include "tarvo/mmr_track_like.h"
#include "tarvo/speedcam_track_like.h"
#include "tarvo/video_frame_factory_like.h"
#include "tarvo/waga_event_like.h"
#include "tarvo/wanted_track_like.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

// Answers each of its eleven interface names with the matching face, and
// "like" with the video_frame_factory_like face. The base order is fixed.
class blob_factory final : public video_frame_factory_like,
                           public mmr_track_factory_like,
                           public waga_event_factory_like,
                           public speedcam_track_factory_like,
                           public face_scene_factory_like,
                           public face_track_factory_like,
                           public wanted_track_factory_like,
                           public gpio_scene_factory_like,
                           public blob_list_factory_like,
                           public buffer_factory_like,
                           public destroyable_like {
public:
    blob_factory() noexcept = default;
    blob_factory(const blob_factory&) = delete;
    blob_factory& operator=(const blob_factory&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // video_frame_factory_like: forwarded to the frame builders.
    blob_builder_like* createPlanarVideoFrameBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createPlanarVideoFrameBuilder2(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createPlanarVideoFrameBuilder3(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createBgrFrameBuilder(std::uint64_t ts, const char* ref, const char* format) override;

    blob_builder_like* createMmrTrackBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createWagaEventBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createSpeedcamTrackBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createFaceSceneBuilder(std::uint64_t ts, const char* ref, const char* format) override;

    blob_builder_like* createFaceDescriptorBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    // Level 1 "fail: kS_UNSUPPORTED (format:%s)" and null, always.
    blob_builder_like* createFaceAttributesBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createFaceDemographicsBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createFaceEmotionsBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createFaceTrackBuilder(std::uint64_t ts, const char* ref, const char* format) override;

    blob_builder_like* createWantedTrackBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createGpioSceneBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createBlobListBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    blob_builder_like* createBufferBuilder(std::uint64_t ts, const char* ref, const char* format) override;

    void destroy() override;

private:
    ~blob_factory() = default;
};

} // namespace Tarvo::Support::Internal
