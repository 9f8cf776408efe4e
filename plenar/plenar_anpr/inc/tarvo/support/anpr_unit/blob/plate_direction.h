// Which way a plate moves on the image, as scene items and tracks report it:
// down, up or neither (the values in tarvo/anpr_states.h).
#pragma once

#include "tarvo/anpr_states.h"
#include "tarvo/support/anpr_unit/track/vrp_scene_item.h"
#include "tarvo/support/anpr_unit/track/vrp_static.h"

#include <vector>

namespace Tarvo::Support::AnprUnit {

// Compares the mean height of the plate in the older and the newer half of
// the observations: a move of more than the plate's own height (taken at the
// first observation of the newer half) counts. One observation, or none,
// gives Tarvo::kAnprDirectionNone.
int TrackDirection(const std::vector<vrp_static>& observations) noexcept;

// Compares the oldest point of a trajectory (newest first) with the one 20
// places newer (or the newest when there are fewer): a move of more than 2
// pixels counts. An empty or absent trajectory gives Tarvo::kAnprDirectionNone.
int SceneItemDirection(const vrp_trajectory* points) noexcept;

} // namespace Tarvo::Support::AnprUnit
