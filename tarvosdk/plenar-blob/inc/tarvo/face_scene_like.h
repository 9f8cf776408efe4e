// The face scene: the faces found in one frame, each with an id, a bounding
// box and a confidence.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/geometry.h"

#include <cstdint>

namespace Tarvo {

class face_scene_factory_like : public like {
public:
    // The new builder's blob_builder_like face, or null when `ref` or
    // `format` is null.
    virtual blob_builder_like* createFaceSceneBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~face_scene_factory_like() = default;
};

class face_scene_builder_like : public like {
public:
    // Appends one item (no duplicate check); kS_FAILED when the scene is
    // full (254 items).
    virtual int putSceneItem(const std::uint64_t& id, const rect2_i16& bbox, float confidence) = 0;

protected:
    ~face_scene_builder_like() = default;
};

// One face, borrowed from its blob.
class face_scene_item_like : public like {
public:
    virtual std::uint64_t getId() const = 0;
    virtual const rect2_i16& getBbox() const = 0;
    virtual float getConfidence() const = 0;

protected:
    ~face_scene_item_like() = default;
};

class face_scene_item_enumerator_like : public enumerator_like {
public:
    // The current item, or null when none is current.
    virtual face_scene_item_like* getCurrent() = 0;

protected:
    ~face_scene_item_enumerator_like() = default;
};

class face_scene_reader_like : public like {
public:
    // A new enumerator before the first item, in insertion order; the
    // caller ends it with destroy(). Null when out of memory.
    virtual face_scene_item_enumerator_like* getItems() = 0;

protected:
    ~face_scene_reader_like() = default;
};

} // namespace Tarvo
