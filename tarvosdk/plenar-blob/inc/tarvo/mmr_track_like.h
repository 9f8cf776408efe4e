// The make/model track: make, model and vehicle class recognised for one
// plate track, each with a confidence. Built through the blob factory's
// mmr_track_factory_like face, read through mmr_track_reader_like (reached
// from the blob's reader with queryLike).
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo {

class mmr_track_factory_like : public like {
public:
    // The new builder's blob_builder_like face, or null when `ref` or
    // `format` is null. Any format text is accepted.
    virtual blob_builder_like* createMmrTrackBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~mmr_track_factory_like() = default;
};

class mmr_track_builder_like : public like {
public:
    // Each text may be null (stored as the empty text), but not all three:
    // kS_INVALID_PARAMS then, and the builder is unchanged. The confidences
    // are stored as given. The last call counts.
    virtual int setup(const char* make, const char* model, const char* vehicleClass,
                      float makeConfidence, float modelConfidence, float classConfidence) = 0;

protected:
    ~mmr_track_builder_like() = default;
};

// Texts point into the blob and are never null.
class mmr_track_reader_like : public like {
public:
    virtual const char* getMake() const = 0;
    virtual const char* getModel() const = 0;
    virtual const char* getClass() const = 0;
    virtual float getMakeConfidence() const = 0;
    virtual float getModelConfidence() const = 0;
    virtual float getClassConfidence() const = 0;

protected:
    ~mmr_track_reader_like() = default;
};

} // namespace Tarvo
