// sbr_detector: the seat-belt unit's hold on the recognition library's
// seat-belt recogniser. Given the luma plane of a frame (a 2-D byte array)
// and the plate quadrangle of a vehicle, it derives the vehicle rectangle
// from the plate, cuts that region out of the frame and, when contrast
// equalisation is on, equalises it, then asks the recogniser for the
// windscreen's two front seats (left: the driver's, right: the passenger's),
// reported in frame coordinates.
//
// The frame is shared with every other consumer of the track, so the
// detector never writes into it: without equalisation the recogniser reads
// a view of the region; with it, the region is equalised into the
// detector's own buffer (its only copy of pixels), which the recogniser
// reads instead.
//
// Ownership: the detector owns the recogniser (released with ObelRls when
// the detector ends) and the buffer. Devices and contrast settings are
// those of the configuration it was built from and never change.
//
// Threads: built on the thread that creates the unit; analyze runs on the
// unit's worker only. Not shared, no lock.
#pragma once

#include "rask/array.h"
#include "rask/obel.h"
#include "rask/sbr.h"
#include "tarvo/geometry.h"
#include "tarvo/support/sbr/sbr_conf.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tarvo::Support::SbrBundle {

class sbr_detector {
public:
    // Loads module "sbr" and opens the recogniser on `conf`'s devices.
    // Throws Tarvo::internal_error (after "fail: SbrOpen (...)") when the
    // recogniser cannot be opened, std::bad_alloc.
    explicit sbr_detector(const detector_conf& conf);
    sbr_detector(const sbr_detector&) = delete;
    sbr_detector& operator=(const sbr_detector&) = delete;

    // True when both seat records were filled, their rectangles in the
    // coordinates of `image`. False after a log line: no vehicle rectangle,
    // equalisation failed, recogniser error, no windscreen.
    bool analyze(const rask_Array_t& image, const Tarvo::quad2_i16& plate, rask_sbr_seat_t& left,
                 rask_sbr_seat_t& right);

    // The vehicle rectangle around `plate` in a frame of width x height.
    bool createSbrRect(rask_rect& out, const Tarvo::quad2_i16& plate, int width, int height);
    // `out` becomes the region `region` of `image` as the recogniser reads
    // it: a view (no equalisation) or the equalised copy in the detector's
    // buffer, valid until the next call. `image` is never written.
    bool createSbrImage(rask_Array_t& out, const rask_Array_t& image, const rask_rect& region);
    // The recogniser's seats, relative to `region`.
    bool analyzeSbrImage(const rask_Array_t& region, rask_sbr_seat_t& left, rask_sbr_seat_t& right);

    obel_object_s* recogniser() const noexcept { return mRecogniser.get(); }
    double clipLimit() const noexcept { return mClipLimit; }
    std::uint32_t gridW() const noexcept { return mGridW; }
    std::uint32_t gridH() const noexcept { return mGridH; }
    bool claheEnabled() const noexcept { return mClaheEnabled; }

private:
    struct recogniser_release {
        void operator()(obel_object_s* recogniser) const noexcept { ObelRls(recogniser); }
    };

    std::unique_ptr<obel_object_s, recogniser_release> mRecogniser;
    double mClipLimit;
    std::uint32_t mGridW;
    std::uint32_t mGridH;
    bool mClaheEnabled;
    std::vector<std::uint8_t> mEqualised; // the equalised region, reused from track to track
};

} // namespace Tarvo::Support::SbrBundle
