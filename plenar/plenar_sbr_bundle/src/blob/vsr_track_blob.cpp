// The seat-belt track blob and its creation.
#include "blob/vsr_track_blob.h"

#include "blob/vsr_seat_enumerator.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/log.h"

#include <new>

namespace Tarvo::Support {

const std::size_t vsr_track_blob::kMaxSeats = vsr_seat_enumerator::kCapacity;

vsr_track_blob::vsr_track_blob(std::uint64_t ts, std::vector<vsr_seat> seats) noexcept
    : blob(ts, std::string(), kBLOB_VSR_TRACK)
    , mSeats(std::move(seats))
    , mReader(mSeats)
{
}

blob_reader_like* vsr_track_blob::createReader()
{
    return &mReader;
}

blob_like* Blob__CreateVsrTrack(std::uint64_t ts, std::vector<vsr_seat> seats)
{
    // An enumerator could not reach a seat past the limit; refuse the track
    // rather than publish seats nobody can read.
    if (seats.size() > vsr_track_blob::kMaxSeats) {
        TARVO_LOG(Tarvo::Support::kLOG_ERROR, "fail: kS_INVALID_PARAMS (seats:%zu)", seats.size());
        return nullptr;
    }
    auto* track = new (std::nothrow) vsr_track_blob(ts, std::move(seats));
    if (track == nullptr) {
        TARVO_LOG(Tarvo::Support::kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    return track;
}

} // namespace Tarvo::Support
