// The generator's random numbers: a SplitMix64 stream with its own
// uniform and integer draws, so that a seed gives the same scene with every
// standard library (std::uniform_*_distribution is not the same everywhere).
// Independent streams for independent concerns (the plan, one vehicle's
// looks, the sensor) come from Fork, so adding a draw to one concern never
// shifts another.
//
// Value type; owned by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace plenar_scenes {

class scene_random {
public:
    explicit scene_random(std::uint64_t seed) : mState(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // [0, 1)
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    // [0, count); count above 0.
    std::size_t below(std::size_t count) { return static_cast<std::size_t>(next() % count); }
    bool chance(double probability) { return unit() < probability; }

    template <typename T>
    const T& pick(std::span<const T> items)
    {
        return items[below(items.size())];
    }

    // A new stream for the concern named by `salt`.
    scene_random fork(std::uint64_t salt) const
    {
        scene_random mixed(mState ^ (salt * 0xD1B54A32D192ED03ull));
        mixed.next();
        return scene_random(mixed.next());
    }

private:
    std::uint64_t mState;
};

} // namespace plenar_scenes
