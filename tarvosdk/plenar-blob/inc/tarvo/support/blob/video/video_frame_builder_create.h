// The frame builders behind the blob factory's video_frame_factory_like face.
// The factory forwards its four operations here unchanged.
//
// Each function makes a new builder and returns its blob_builder_like face,
// which the caller ends with destroy(), or null when it refuses: a null
// reference or format text (level 1 "fail: kS_INVALID_PARAMS (aRef)" /
// "(aFormat)"), a format the kind does not accept, or no memory. None throws.
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo::Support::Internal {

// Grey frames; any format text.
blob_builder_like* CreatePlanarVideoFrameBuilder(std::uint64_t ts, const char* ref, const char* format) noexcept;
// Y + interleaved UV frames; any format text.
blob_builder_like* CreatePlanarVideoFrameBuilder2(std::uint64_t ts, const char* ref, const char* format) noexcept;
// Y, U, V frames; the format must be "FRAME/I420".
blob_builder_like* CreatePlanarVideoFrameBuilder3(std::uint64_t ts, const char* ref, const char* format) noexcept;
// Packed BGR frames; the format must be "FRAME/BGR".
blob_builder_like* CreateBgrFrameBuilder(std::uint64_t ts, const char* ref, const char* format) noexcept;

} // namespace Tarvo::Support::Internal
