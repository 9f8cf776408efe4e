// The time stamp of each frame, shared by the ground truth, the detection
// script and the video files: frame i of a clip at f frames per second is
// stamped kEpochMicros + round(i * 1000000 / f) microseconds, which is what a
// video source that decodes the file (presentation time i / f seconds)
// and adds the same epoch gives. The epoch is not 0 because hosts read a
// start time of 0 as "stamp with the wall clock"; one second lets a host's
// synthetic source started at 1000000 with a step of 1000000 / fps play the
// same stamps.
#pragma once

#include <cstdint>

namespace plenar_scenes {

constexpr std::uint64_t kEpochMicros = 1000000;

constexpr std::uint64_t FrameMicros(std::uint64_t index, std::uint64_t fps)
{
    return kEpochMicros + (index * 1000000 + fps / 2) / fps;
}

} // namespace plenar_scenes
