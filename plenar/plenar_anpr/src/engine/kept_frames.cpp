// Kept frames leaving the adapter as scenes.
#include "kept_frames.h"

#include "tarvo/anpr_states.h"

#include <utility>

namespace Tarvo::Support::AnprUnit {
namespace {

constexpr std::uint8_t kStatPlates = Tarvo::kAnprScenePlates;
constexpr std::uint8_t kStatExpired = Tarvo::kAnprSceneExpired;
constexpr std::uint8_t kStatNoPlate = Tarvo::kAnprSceneNoPlate;

// Moves the oldest kept frame into the scene of its time stamp; a scene
// made for it gets `stat`.
void _T_frame_to_scene(kept_frame_list& frames, engine_scenes& scenes, std::uint8_t stat, std::uint8_t ref)
{
    const std::uint64_t ts = frames.front()->getTs();
    const auto [it, created] = scenes.try_emplace(ts);
    engine_scene& scene = it->second;
    if (created) {
        scene.stat = stat;
        scene.engine_ref = ref;
    }
    scene.frame = std::move(frames.front());
    frames.pop_front();
}

} // namespace

void _T_settle_kept_frames(kept_frame_list& frames, engine_scenes& scenes, const kept_frame_rules& rules)
{
    for (auto& entry : scenes) {
        entry.second.stat = kStatPlates;
        entry.second.engine_ref = rules.ref;
    }
    while (!frames.empty() && frames.front()->getTs() <= rules.hw_ts)
        _T_frame_to_scene(frames, scenes, kStatNoPlate, rules.ref);
    // f + keep_us <= last_ts, without letting the sum wrap.
    if (rules.last_ts < rules.keep_us)
        return;
    const std::uint64_t expired = rules.last_ts - rules.keep_us;
    while (!frames.empty() && frames.front()->getTs() <= expired)
        _T_frame_to_scene(frames, scenes, kStatExpired, rules.ref);
}

} // namespace Tarvo::Support::AnprUnit
