// Mask__Create: turns the configured recognition area into a mask for frames
// of `width` x `height` pixels.
//
// The polygons are scaled from the configured resolution to the frame with
// one factor, frame width over resolution width, for both axes (so they keep
// their aspect ratio; the resolution height only decides whether scaling
// happens at all). A resolution that cannot be scaled from (a width of 0, or
// a frame without pixels) leaves the points as configured, with a level 2
// warning. The include polygon (3 points or more) is filled with 255 on a
// zero raster and gives the include rectangle; the exclude polygons are then
// filled with 0, on a raster of 255 when there is no include polygon.
// Without either there is no raster and the rectangle is the whole frame.
//
// Never returns null. Storage exhaustion and OpenCV errors are thrown to the
// caller. Runs on any thread; it touches nothing but its arguments and the
// log.
#pragma once

#include "tarvo/support/anpr_unit/mask/mask_like.h"
#include "tarvo/support/anpr_unit/mask_conf.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tarvo::Support::AnprUnit {

std::unique_ptr<mask_like> Mask__Create(const mask_conf& conf, std::uint16_t width, std::uint16_t height);

// Masks made by Mask__Create and not yet destroyed, across the process. The
// engine setup destroys its mask before it returns, so outside a creation
// this is 0; leak checks rely on it.
std::size_t Mask__LiveCount() noexcept;

} // namespace Tarvo::Support::AnprUnit
