// vrpb_scene: the "ANPR/SCENE" blob - the plates of one frame, taken over
// from a vrp_scene and fixed from then on.
//
// The reader is embedded (createReader() returns it every time; its
// destroy() does nothing); item and point enumerators are new objects that
// the caller destroys. Item views and texts are borrowed from the blob.
// Made only by Blob__CreateAnprScene; ended by the last release().
#pragma once

#include "tarvo/anpr_scene_like.h"
#include "tarvo/support/anpr_unit/track/vrp_scene.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/enum_position.h"
#include "tarvo/support/blob/item_enumerator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::AnprUnit {

class vrpb_scene final : public Tarvo::Support::blob {
public:
    // Items an enumerator's 8-bit position can reach. Blob__CreateAnprScene
    // keeps no more than this (and says so in the log), so enumeration never
    // wraps into a wrong item.
    static constexpr std::size_t kMaxItems = Tarvo::Support::Internal::enum_position<std::uint8_t>::kCapacity;

    // `scene` holds at most kMaxItems items.
    vrpb_scene(std::uint64_t ts, std::string ref, vrp_scene scene) noexcept;

    blob_reader_like* createReader() override;

    class scene_item;
    // The enumerators are the SDK's generic one (vrpb_scene_item_enumerator.h).
    struct scene_item_traits;
    struct scene_item_point_traits;
    using scene_item_enumerator = Tarvo::Support::Internal::item_enumerator<scene_item_traits>;
    using scene_item_point_enumerator = Tarvo::Support::Internal::item_enumerator<scene_item_point_traits>;

    // "anpr_scene_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face (the same
    // sub-object: the typed interface derives from blob_reader_like).
    class scene_reader final : public anpr_scene_reader_like {
    public:
        explicit scene_reader(const vrpb_scene& scene) noexcept : mScene(scene) {}
        scene_reader(const scene_reader&) = delete;
        scene_reader& operator=(const scene_reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        std::uint8_t getEngineRef() const override;
        std::uint8_t getEngineStat() const override;
        anpr_scene_item_enumerator_like* getItems() const override;

    private:
        const vrpb_scene& mScene;
    };

private:
    ~vrpb_scene() override = default;

    std::vector<vrp_scene_item> mItems;
    std::uint8_t mStat;
    std::uint8_t mEngineRef;
    scene_reader mReader;
};

} // namespace Tarvo::Support::AnprUnit
