// The wanted track: the name of a wanted list and the entries of that list a
// plate matched, each with its distance.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo {

class wanted_track_factory_like : public like {
public:
    // The new builder's blob_builder_like face, or null when `ref` or
    // `format` is null.
    virtual blob_builder_like* createWantedTrackBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~wanted_track_factory_like() = default;
};

class wanted_track_builder_like : public like {
public:
    // Replaces the list name; kS_INVALID_PARAMS for a null name.
    virtual int setup(const wchar_t* listName) = 0;
    // Appends one match; kS_INVALID_PARAMS for a null text, kS_FAILED when
    // the set is full (254 matches).
    virtual int putWantedMatch(const wchar_t* text, std::uint8_t dist) = 0;

protected:
    ~wanted_track_builder_like() = default;
};

// One match, borrowed from its blob.
class wanted_match_like : public like {
public:
    virtual const wchar_t* getMatchText() const = 0;
    virtual std::uint8_t getMatchDist() const = 0;

protected:
    ~wanted_match_like() = default;
};

class wanted_match_enumerator_like : public enumerator_like {
public:
    // The current match, or null when none is current.
    virtual wanted_match_like* getCurrent() = 0;

protected:
    ~wanted_match_enumerator_like() = default;
};

class wanted_track_reader_like : public like {
public:
    // Never null; empty when no name was set.
    virtual const wchar_t* getListName() const = 0;
    // A new enumerator before the first match, in the order they were put;
    // the caller ends it with destroy(). Null when out of memory.
    virtual wanted_match_enumerator_like* getListMatches() = 0;

protected:
    ~wanted_track_reader_like() = default;
};

} // namespace Tarvo
