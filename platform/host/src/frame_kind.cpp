/*
 * Maps each frame_kind to a short name and a format string through one table. FrameFormat falls
 * back to "FRAME" for a kind not listed. FrameKindFromName accepts either spelling, matched
 * exactly and case-sensitively, so "nv12" and "FRAME/NV12" both give nv12, and unknown names give
 * nothing.
 */
#include "plenar_host/frame_kind.h"

namespace plenar_host {

namespace {

struct frame_kind_row {
    frame_kind kind;
    const char* name;
    const char* format;
};

constexpr frame_kind_row kFrameKinds[] = {
    {frame_kind::grey, "grey", "FRAME/GREY"},
    {frame_kind::i420, "i420", "FRAME/I420"},
    {frame_kind::nv12, "nv12", "FRAME/NV12"},
    {frame_kind::bgr, "bgr", "FRAME/BGR"},
};

} // namespace

const char* FrameFormat(frame_kind kind) noexcept
{
    for (const auto& row : kFrameKinds) {
        if (row.kind == kind)
            return row.format;
    }
    return "FRAME";
}

std::optional<frame_kind> FrameKindFromName(std::string_view name) noexcept
{
    for (const auto& row : kFrameKinds) {
        if (name == row.name || name == row.format)
            return row.kind;
    }
    return std::nullopt;
}

} // namespace plenar_host
