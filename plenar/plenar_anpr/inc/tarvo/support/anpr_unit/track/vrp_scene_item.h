// vrp_scene_item: one plate in one frame, as the plate engine adapter builds
// it for a scene - where the plate is in that frame, and what its track had
// read and where it had been up to then.
//
// Owns its text; shares the trajectory with every item built for the same
// track in the same call.
#pragma once

#include "tarvo/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarvo::Support::AnprUnit {

// Plate centres, newest first, at most 300.
using vrp_trajectory = std::vector<Tarvo::point2<short>>;

struct vrp_scene_item {
    // The recogniser's track identifier.
    std::uint64_t id = 0;
    // Plate corners and vehicle rectangle in this frame (four zeros: none).
    Tarvo::quad2_i16 quad{};
    Tarvo::rect2_i16 car_rect{};
    std::shared_ptr<const vrp_trajectory> points;
    // The track's text, template code and confidence when the item was made.
    // (template_code: `template` is a C++ keyword.)
    std::wstring text;
    std::uint32_t template_code = 0;
    float confidence = 0;
};

} // namespace Tarvo::Support::AnprUnit
