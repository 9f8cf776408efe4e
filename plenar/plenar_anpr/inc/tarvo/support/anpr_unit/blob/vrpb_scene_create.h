// Making "ANPR/SCENE" blobs.
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_scene.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::AnprUnit {

// A new scene blob with time stamp `ts` and reference text `ref` (those of
// its frame), taking over `scene`. One reference for the caller. Items past
// vrpb_scene::kMaxItems are dropped with a warning. Throws std::bad_alloc.
vrpb_scene* Blob__CreateAnprScene(std::uint64_t ts, std::string ref, vrp_scene scene);

} // namespace Tarvo::Support::AnprUnit
