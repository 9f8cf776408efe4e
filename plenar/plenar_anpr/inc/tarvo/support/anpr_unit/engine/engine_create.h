// Engine__Create: makes the plate engine adapter of an ANPR unit for its
// engine configuration and the size of the frames it will be given.
//
// All or nothing: it loads the recognition modules ("kov" and those of the
// configured templates), builds the recognition mask, opens the plate
// recogniser, sets its parameters in a fixed order, registers the tracking
// callbacks, applies the parameters and wraps the handle. Any refusal is
// logged under "Engine__Create" and gives null, after releasing the opened
// recogniser (exactly once) and the mask. An exception (storage, OpenCV)
// propagates after the same clean-up.
//
// Adapters are numbered 0, 1, 2, ... across the process in creation order,
// wrapping after 255; failed creations use no number.
//
// Runs on the owning unit's worker thread or on the thread creating the
// unit; creations for different units may run at once.
#pragma once

#include "tarvo/support/anpr_unit/engine/engine_like.h"
#include "tarvo/support/anpr_unit/engine_conf.h"

#include <cstdint>
#include <memory>

namespace Tarvo::Support::AnprUnit {

std::unique_ptr<engine_like> Engine__Create(const engine_conf& conf, std::uint16_t width, std::uint16_t height);

} // namespace Tarvo::Support::AnprUnit
