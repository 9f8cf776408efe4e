// The face track: one face followed over time, with its time span and the
// bounding box of its best frame. Its factory also makes face descriptors
// and refuses the face attributes, demographics and emotions kinds, which
// this library does not build.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/geometry.h"

#include <cstdint>

namespace Tarvo {

class face_track_factory_like : public like {
public:
    // Each returns the new builder's blob_builder_like face, or null when
    // `ref` or `format` is null.
    virtual blob_builder_like* createFaceDescriptorBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;
    // Unsupported: always null.
    virtual blob_builder_like* createFaceAttributesBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;
    // Unsupported: always null.
    virtual blob_builder_like* createFaceDemographicsBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;
    // Unsupported: always null.
    virtual blob_builder_like* createFaceEmotionsBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;
    virtual blob_builder_like* createFaceTrackBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~face_track_factory_like() = default;
};

class face_track_builder_like : public like {
public:
    // kS_INVALID_PARAMS for state 0, with nothing stored; the last accepted
    // call counts.
    virtual int setupTrack(const std::uint64_t& id, std::uint8_t state, const std::uint64_t& minTs,
                           const std::uint64_t& maxTs, const std::uint64_t& bestTs, const rect2_i16& bbox) = 0;

protected:
    ~face_track_builder_like() = default;
};

class face_track_reader_like : public like {
public:
    virtual std::uint64_t getId() const = 0;
    virtual std::uint8_t getState() const = 0;
    virtual std::uint64_t getMinTs() const = 0;
    virtual std::uint64_t getMaxTs() const = 0;
    virtual std::uint64_t getBestTs() const = 0;
    // The box of the best frame: written to `*out` and true only when `ts`
    // is the best time stamp; otherwise false and `*out` is left alone.
    virtual bool getBbox(std::uint64_t ts, rect2_i16* out) const = 0;

protected:
    ~face_track_reader_like() = default;
};

} // namespace Tarvo
