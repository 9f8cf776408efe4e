// The time stamp of each frame, shared by the ground truth, the detection
// script and the video files: frame i of a clip at f frames per second is
// stamped kEpochMicros + round(i * 1000000 / f) microseconds, which is what a
// video source that decodes the file (presentation time i / f seconds)
// and adds the same epoch gives.
#pragma once

#include <cstdint>

namespace plenar_scenes {

constexpr std::uint64_t kEpochMicros = 0;

constexpr std::uint64_t FrameMicros(std::uint64_t index, std::uint64_t fps)
{
    return kEpochMicros + (index * 1000000 + fps / 2) / fps;
}

} // namespace plenar_scenes
