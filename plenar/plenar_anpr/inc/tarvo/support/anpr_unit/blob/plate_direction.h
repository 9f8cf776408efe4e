// Which way a plate moves on the image, as scene items and tracks report it:
// down (11), up (12) or neither (1). "Down" means toward larger y.
#pragma once

#include "tarvo/support/anpr_unit/track/vrp_scene_item.h"
#include "tarvo/support/anpr_unit/track/vrp_static.h"

#include <vector>

namespace Tarvo::Support::AnprUnit {

constexpr int kDIRECTION_NONE = 1;
constexpr int kDIRECTION_DOWN = 11;
constexpr int kDIRECTION_UP = 12;

// Compares the mean height of the plate in the older and the newer half of
// the observations: a move of more than the plate's own height (taken at the
// first observation of the newer half) counts. One observation, or none,
// gives kDIRECTION_NONE.
int TrackDirection(const std::vector<vrp_static>& observations) noexcept;

// Compares the oldest point of a trajectory (newest first) with the one 20
// places newer (or the newest when there are fewer): a move of more than 2
// pixels counts. An empty or absent trajectory gives kDIRECTION_NONE.
int SceneItemDirection(const vrp_trajectory* points) noexcept;

} // namespace Tarvo::Support::AnprUnit
