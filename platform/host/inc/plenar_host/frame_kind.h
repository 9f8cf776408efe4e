// The kinds of frames the host's media sources build, with the format texts
// they give them. Every text begins with "FRAME", the prefix consumers search
// lists by; "FRAME/I420" and "FRAME/BGR" are the texts the frame factory
// insists on for those kinds.
#pragma once

#include <optional>
#include <string_view>

namespace plenar_host {

enum class frame_kind {
    grey, // one 8-bit luma plane, "FRAME/GREY"
    i420, // Y, then U and V at half width and height, "FRAME/I420"
    nv12, // Y, then one interleaved UV plane at half height, "FRAME/NV12"
    bgr,  // packed 24-bit BGR, "FRAME/BGR"
};

// The format text of a kind.
const char* FrameFormat(frame_kind kind) noexcept;

// The kind named by a short name ("grey", "i420", "nv12", "bgr") or by its
// format text; nothing for any other text. Case-sensitive.
std::optional<frame_kind> FrameKindFromName(std::string_view name) noexcept;

} // namespace plenar_host
