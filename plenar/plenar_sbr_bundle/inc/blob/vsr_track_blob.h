// The seat-belt track blob ("VSR/TRACK"): the seat results of one plate
// track, fixed at creation, read through the reader embedded in the blob.
// The seat-belt unit creates it with Blob__CreateVsrTrack and publishes it in
// a list beside the track and frame it belongs to.
#pragma once

#include "blob/vsr_seat.h"
#include "blob/vsr_track_reader.h"
#include "tarvo/support/blob/blob.h"

#include <cstdint>
#include <vector>

namespace Tarvo::Support {

class vsr_track_blob final : public blob {
public:
    // Seats a track can hold: what the enumerator's 16-bit position reaches.
    static const std::size_t kMaxSeats;

    vsr_track_blob(std::uint64_t ts, std::vector<vsr_seat> seats) noexcept;

    // The embedded reader's blob_reader_like face, the same every time.
    blob_reader_like* createReader() override;

private:
    ~vsr_track_blob() override = default;

    std::vector<vsr_seat> mSeats;
    vsr_track_reader mReader;
};

// A new "VSR/TRACK" blob with time stamp `ts`, an empty reference text and
// the seats moved in; one reference for the caller. Null (logged at level 1)
// for more than vsr_track_blob::kMaxSeats seats or when out of memory.
blob_like* Blob__CreateVsrTrack(std::uint64_t ts, std::vector<vsr_seat> seats);

} // namespace Tarvo::Support
