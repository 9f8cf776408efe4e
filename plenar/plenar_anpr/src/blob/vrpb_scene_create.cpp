// Making scene blobs.
#include "tarvo/support/anpr_unit/blob/vrpb_scene_create.h"

#include "tarvo/support/log.h"

namespace Tarvo::Support::AnprUnit {

vrpb_scene* Blob__CreateAnprScene(std::uint64_t ts, std::string ref, vrp_scene scene)
{
    // An 8-bit enumerator cannot reach further items; kept, they would only
    // be handed out as some other item once the position wrapped.
    if (scene.items.size() > vrpb_scene::kMaxItems) {
        TARVO_LOG(kLOG_WARNING, "warn: scene items dropped (ts:%lu, items:%zu, max:%zu)", ts, scene.items.size(),
                  vrpb_scene::kMaxItems);
        scene.items.erase(scene.items.begin() + vrpb_scene::kMaxItems, scene.items.end());
    }
    return new vrpb_scene(ts, std::move(ref), std::move(scene));
}

} // namespace Tarvo::Support::AnprUnit
