// vrpb_scene::scene_item: the view through which a scene item enumerator
// shows its current item. Embedded in the enumerator and pointed at one
// vrp_scene_item of the blob at a time; answers "anpr_scene_item_like" and
// "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_scene.h"

namespace Tarvo::Support::AnprUnit {

class vrpb_scene::scene_item final : public anpr_scene_item_like {
public:
    scene_item() noexcept = default;
    scene_item(const scene_item&) = delete;
    scene_item& operator=(const scene_item&) = delete;

    void show(const vrp_scene_item& item) noexcept { mItem = &item; }

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    anpr_scene_item_point_enumerator_like* getPoints() override;
    std::uint64_t getId() const override;
    int getDirection() const override;
    void getQuad(quad2_i16* quad) const override;
    void getCarRect(rect2_i16* rect) const override;
    const wchar_t* getText() const override;
    std::uint32_t getTemplate() const override;
    float getConfidence() const override;

private:
    const vrp_scene_item* mItem = nullptr;
};

} // namespace Tarvo::Support::AnprUnit
