// Enumerates the items of a face scene blob (8-bit position).
#pragma once

#include "tarvo/face_scene_like.h"
#include "tarvo/support/blob/face/face_scene_item.h"
#include "tarvo/support/blob/item_enumerator.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

// No view or present is named, so getCurrent() returns a pointer to the stored face_scene_item.
// The 8-bit position can reach 254 items (0..253), because 255 stands before the first.
struct face_scene_item_enumerator_traits {
    using enumerator_like = face_scene_item_enumerator_like;
    using item_like = face_scene_item_like;
    using item = face_scene_item;
    using position = std::uint8_t;
    // queryLike answers this name, along with "enumerator_like", "destroyable_like" and "like".
    static constexpr const char* kName = "face_scene_item_enumerator_like";
};

using face_scene_item_enumerator = item_enumerator<face_scene_item_enumerator_traits>;

} // namespace Tarvo::Support::Internal
