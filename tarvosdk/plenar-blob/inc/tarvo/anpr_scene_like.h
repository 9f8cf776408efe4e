// The ANPR scene ("ANPR/SCENE"): the plates the plate engine saw in one
// frame, each with its position in that frame, the text and template its
// track had at the time, and the track's trajectory up to that frame.
//
// Read through the reader embedded in the blob (createReader(), then
// queryLike("anpr_scene_reader_like")); items, texts and points are borrowed
// from the blob and die with its last reference. Enumerators are new objects
// that the caller ends with destroy() before giving the blob up.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/geometry.h"

#include <cstdint>

namespace Tarvo {

// The trajectory of one plate track, newest point first: the centres of the
// plate in the frames it was seen in.
class anpr_scene_item_point_enumerator_like : public enumerator_like {
public:
    // The current point, or null when none is current.
    virtual const point2<short>* getCurrent() = 0;

protected:
    ~anpr_scene_item_point_enumerator_like() = default;
};

// One plate in the scene's frame.
class anpr_scene_item_like : public like {
public:
    // A new enumerator over the track's trajectory (newest point first); the
    // caller ends it with destroy(). Null when out of memory.
    virtual anpr_scene_item_point_enumerator_like* getPoints() = 0;
    // The recogniser's track identifier.
    virtual std::uint64_t getId() const = 0;
    // 11 the plate moves down the image, 12 up, 1 neither.
    virtual int getDirection() const = 0;
    virtual void getQuad(quad2_i16* quad) const = 0;
    // Four zeros when no vehicle was found around the plate.
    virtual void getCarRect(rect2_i16* rect) const = 0;
    // Zero-terminated; borrowed from the blob.
    virtual const wchar_t* getText() const = 0;
    // Top 12 bits: ISO 3166 numeric country code; 0 means no template.
    virtual std::uint32_t getTemplate() const = 0;
    virtual float getConfidence() const = 0;

protected:
    ~anpr_scene_item_like() = default;
};

class anpr_scene_item_enumerator_like : public enumerator_like {
public:
    // The current item, or null when none is current. The item is a view
    // that stays valid until the next getCurrent(), moveNext() or destroy()
    // of this enumerator.
    virtual anpr_scene_item_like* getCurrent() = 0;

protected:
    ~anpr_scene_item_enumerator_like() = default;
};

// The typed face of the scene's reader. Derives from blob_reader_like, so
// destroy() (which does nothing for this embedded reader) is slot 2.
class anpr_scene_reader_like : public blob_reader_like {
public:
    // Which plate engine of the unit produced the scene.
    virtual std::uint8_t getEngineRef() const = 0;
    // 1 the frame has plates, 2 it expired without any, 3 it is older than
    // the newest observation reported and has none.
    virtual std::uint8_t getEngineStat() const = 0;
    // A new enumerator before the first item; the caller ends it with
    // destroy(). Null when out of memory.
    virtual anpr_scene_item_enumerator_like* getItems() const = 0;

protected:
    ~anpr_scene_reader_like() = default;
};

} // namespace Tarvo
