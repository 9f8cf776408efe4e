// Scene building: how one recogniser result adds its plates to the scenes of
// an analysis call.
//
// The result's observations (primary and secondary list of its user data)
// are walked newest first as one sequence; where a secondary observation has
// the time stamp of a primary one, the heavier reading stands for both (the
// primary one on equal weight), and secondary observations older than the
// first primary one are left out. Every observation newer than `hw_ts` (the
// newest observation reported before this call) becomes an item of the scene
// for its time stamp, created when missing. All items of the result share one
// trajectory: the plate centres of the walk, newest first, at most
// kTrajectoryMax. Items carry the result's identifier, text, template and
// confidence, and the observation's own corners and vehicle rectangle.
//
// Calling rule: the adapter's thread; reads the user data without a lock, as
// the recogniser calls back on that thread only. Throws std::bad_alloc.
#pragma once

#include "rask/kov.h"
#include "tarvo/geometry.h"
#include "tarvo/support/anpr_unit/engine/engine_scene.h"
#include "tarvo/support/anpr_unit/track/spec_udata.h"

#include <cstddef>
#include <cstdint>

namespace Tarvo::Support::AnprUnit {

constexpr std::size_t kTrajectoryMax = 300;

// The centre of a plate: halfway between the leftmost of the left corners
// and the rightmost of the right ones, and between the top of the upper and
// the bottom of the lower corners; halves are cut toward zero.
Tarvo::point2<short> _T_plate_centre(const Tarvo::quad2_i16& quad) noexcept;

void _T_build_scene(const rask_plate_info_spec& spec, const spec_udata& udata, std::uint64_t hw_ts,
                    engine_scenes& scenes);

} // namespace Tarvo::Support::AnprUnit
