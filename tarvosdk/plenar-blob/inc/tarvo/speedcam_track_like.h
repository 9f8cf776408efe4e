// The speed-camera track: the measured speed of one vehicle.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo {

class speedcam_track_factory_like : public like {
public:
    // The new builder's blob_builder_like face, or null when `ref` or
    // `format` is null.
    virtual blob_builder_like* createSpeedcamTrackBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~speedcam_track_factory_like() = default;
};

class speedcam_track_builder_like : public like {
public:
    virtual int setup(double speed) = 0;

protected:
    ~speedcam_track_builder_like() = default;
};

class speedcam_track_reader_like : public like {
public:
    // 0 when the builder was never set up.
    virtual double getSpeed() const = 0;

protected:
    ~speedcam_track_reader_like() = default;
};

} // namespace Tarvo
