// Enumerates the inputs of a GPIO scene blob (8-bit position).
#pragma once

#include "tarvo/gpio_scene_like.h"
#include "tarvo/support/blob/gpio/gpio_scene_input.h"
#include "tarvo/support/blob/item_enumerator.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

// No view or present is named, so getCurrent() returns a pointer to the stored gpio_scene_input.
// The 8-bit position limits the reachable inputs to 254, and setupGpioSceneInput refuses any
// beyond that.
struct gpio_scene_inputs_enumerator_traits {
    using enumerator_like = gpio_scene_inputs_enumerator_like;
    using item_like = gpio_scene_input_like;
    using item = gpio_scene_input;
    using position = std::uint8_t;
    // The typed interface name. A query for it returns the same enumerator_like face as the shared
    // names do.
    static constexpr const char* kName = "gpio_scene_inputs_enumerator_like";
};

using gpio_scene_inputs_enumerator = item_enumerator<gpio_scene_inputs_enumerator_traits>;

} // namespace Tarvo::Support::Internal
