// The ANPR plate track ("ANPR/TRACK"): one reported plate track with its
// text, template, country, confidence, the per-frame observations it was
// built from and the names of the alarms matched to it.
//
// Read through the reader embedded in the blob (createReader(), then
// queryLike("anpr_track_reader_like")); items and texts are borrowed from the
// blob and die with its last reference. Enumerators are new objects that the
// caller ends with destroy() before giving the blob up.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/alarm_enumerator_like.h"
#include "tarvo/blob_like.h"
#include "tarvo/geometry.h"

#include <cstdint>

namespace Tarvo {

// One observation: the plate as read in one frame.
class anpr_track_item_like : public like {
public:
    // Time stamp of the frame, microseconds.
    virtual std::uint64_t getTs() const = 0;
    virtual std::uint64_t getId() const = 0;
    virtual void getQuad(quad2_i16* quad) const = 0;
    // Four zeros when no vehicle was found around the plate.
    virtual void getCarRect(rect2_i16* rect) const = 0;
    // The text read in this frame, at most 15 characters, zero-terminated;
    // borrowed from the blob.
    virtual const wchar_t* getText() const = 0;
    virtual std::uint32_t getTemplate() const = 0;
    // Reading confidence 0..255.
    virtual std::uint8_t getWeight() const = 0;
    // Likeness of this reading to the track's text and template, 0..99
    // (99: same text and template).
    virtual int getPlateDist() const = 0;

protected:
    ~anpr_track_item_like() = default;
};

class anpr_track_item_enumerator_like : public enumerator_like {
public:
    // The current observation, or null when none is current. The item is a
    // view that stays valid until the next getCurrent(), moveNext() or
    // destroy() of this enumerator.
    virtual anpr_track_item_like* getCurrent() = 0;

protected:
    ~anpr_track_item_enumerator_like() = default;
};

// The typed face of the track's reader. Derives from blob_reader_like, so
// destroy() (which does nothing for this embedded reader) is slot 2.
class anpr_track_reader_like : public blob_reader_like {
public:
    // Which plate engine of the unit produced the track.
    virtual std::uint8_t getEngineRef() const = 0;
    // 1 a track that has just started; 4, 5 or 7 (bit value 4 set) an ended
    // track.
    virtual std::uint8_t getStat() const = 0;
    // New enumerators; the caller ends them with destroy(). Null when out of
    // memory.
    virtual alarm_enumerator_like* getAlarms() const = 0;
    virtual anpr_track_item_enumerator_like* getItems() const = 0;
    // Number of observations.
    virtual std::uint32_t getSize() const = 0;
    // The track's final text, zero-terminated; borrowed from the blob.
    virtual const wchar_t* getText() const = 0;
    // Top 12 bits: ISO 3166 numeric country code; 0 means no template.
    virtual std::uint32_t getTemplate() const = 0;
    // Two- and three-letter name of the template's country, or null (no
    // template, or a country the recognition library does not know). The
    // text belongs to the recognition library.
    virtual const char* getCounry2() const = 0;
    virtual const char* getCounry3() const = 0;
    virtual float getConfidence() const = 0;
    // Time stamps of the first and the last observation.
    virtual std::uint64_t getMinTs() const = 0;
    virtual std::uint64_t getMaxTs() const = 0;
    // The plate corners / vehicle rectangle of the observation made at `ts`.
    // False, and the caller's record untouched, when there is none (for the
    // rectangle also when that observation found no vehicle).
    virtual bool getQuad(std::uint64_t ts, quad2_i16* quad) const = 0;
    virtual bool getVehicleRect(std::uint64_t ts, rect2_i16* rect) const = 0;
    // 11 the plate moved down the image, 12 up, 1 neither.
    virtual int getDirection() const = 0;

protected:
    ~anpr_track_reader_like() = default;
};

} // namespace Tarvo
