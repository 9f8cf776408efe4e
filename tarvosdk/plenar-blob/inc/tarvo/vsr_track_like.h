// The seat-belt track ("VSR/TRACK"): for one plate track, a list of seat
// results, each with its rectangle in the frame and three attributes (seat
// role, phone use, seat-belt use) given as a status code and a weight.
// Consumers reach vsr_track_reader_like from the blob's reader with
// queryLike and enumerate the seats.
//
// Slot order of every interface below is fixed (an independent host or peer
// plug-in calls by slot).
#pragma once

#include "tarvo/like.h"
#include "tarvo/geometry.h"

#include <cstddef>
#include <cstdint>

namespace Tarvo {

// The belt status code the seat-belt recogniser reports (0, 1 or 2).
enum vsr_belt_status : std::uint8_t {};

// One seat, borrowed from its blob. Status 0 with weight -1 means "not
// evaluated".
class vsr_seat_like : public like {
public:
    // Points into the seat; valid while the blob lives.
    virtual const rect2_i16* getBbox() const = 0;
    virtual std::uint8_t getRoleStatus() const = 0;
    virtual float getRoleWeight() const = 0;
    virtual std::uint8_t getPhoneStatus() const = 0;
    virtual float getPhoneWeight() const = 0;
    virtual vsr_belt_status getBeltStatus() const = 0;
    virtual float getBeltWeight() const = 0;

protected:
    ~vsr_seat_like() = default;
};

class vsr_seat_enumerator_like : public enumerator_like {
public:
    // The current seat, or null when none is current.
    virtual vsr_seat_like* getCurrent() = 0;

protected:
    ~vsr_seat_enumerator_like() = default;
};

class vsr_track_reader_like : public like {
public:
    // A new enumerator before the first seat, in creation order; the caller
    // ends it with destroy(). Null when out of memory.
    virtual vsr_seat_enumerator_like* getSeats() const = 0;
    virtual std::size_t getSeatCount() const = 0;

protected:
    ~vsr_track_reader_like() = default;
};

} // namespace Tarvo
