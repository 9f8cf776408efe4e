// The reader embedded in a seat-belt track blob. Its destroy() does nothing:
// it lives as long as the blob. getSeats() allocates an enumerator per call.
#pragma once

#include "blob/vsr_seat.h"
#include "tarvo/blob_like.h"
#include "tarvo/vsr_track_like.h"

#include <vector>

namespace Tarvo::Support {

// "vsr_track_reader_like" and "like" -> the typed face; "blob_reader_like"
// and "destroyable_like" -> the reader face.
class vsr_track_reader final : public vsr_track_reader_like, public blob_reader_like {
public:
    explicit vsr_track_reader(const std::vector<vsr_seat>& seats) noexcept
        : mSeats(seats)
    {
    }
    vsr_track_reader(const vsr_track_reader&) = delete;
    vsr_track_reader& operator=(const vsr_track_reader&) = delete;
    ~vsr_track_reader() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
    void destroy() override {}

    vsr_seat_enumerator_like* getSeats() const override;
    std::size_t getSeatCount() const override;

private:
    const std::vector<vsr_seat>& mSeats;
};

} // namespace Tarvo::Support
