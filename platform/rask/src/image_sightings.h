// Which scripted vehicles each counted image showed, so that the scripted
// make/model and seat-belt backends can tell which vehicle a region shows.
//
// The units hand those recognisers only a region of a frame: an array view
// into the frame's luma plane, with no time-stamp and no plate. But the view
// points into the pixels of a counted image (rask_image.h) that the plate
// recogniser processed, and processing records here every plate the script
// showed in that image. A region is then placed in its image by its data
// pointer (row and column from the offset and the image's row stride), and
// the plate it was cut around is the recorded plate wholly inside it whose
// vehicle rectangle (vehicle_geometry.h, cut to the frame) overlaps the
// region most; that plate's vehicle attributes are the answer. With several
// vehicles in a frame, each region leads back to its own plate, also when
// the regions overlap.
//
// A unit may also equalise a region into memory of its own (RaskCLAHE from
// a view of the frame into a private buffer) and hand that copy on. The copy
// keeps its provenance: the destination's range (first pixel, rows, row
// stride) is noted as showing that region of that image, and a region
// placed in the range is mapped back into the image. A derived range keeps
// what the image showed when it was copied; it ends with the image (freed),
// when a later equalisation writes over any part of it, and when the memory
// becomes a recorded image itself.
//
// Images not processed by a plate recogniser can be marked from the control
// API (RaskControlScriptMarkImage). Records end when their image is freed,
// so a later image at the same address starts clean. One mutex guards the
// table; each call takes it once, briefly, and may come from any thread.
#pragma once

#include "array_check.h"
#include "plate_detection.h"
#include "vehicle_attributes.h"

#include "rask/rask_image.h"

#include <memory>
#include <vector>

namespace rask_internal {

// Records the plates `detections` seen in `image`, replacing what was
// recorded for it before. Nothing for an image that is not counted.
// Throws std::bad_alloc.
void RecordSightings(const rask_image& image, const std::vector<plate_detection>& detections);

// Forgets the records of the counted image whose pixels start at `pixels`.
void ForgetSightings(const uint8_t* pixels) noexcept;

// Notes that `destination` now holds pixels computed from `source`, pixel
// for pixel: when `source` lies in a recorded image (or in a range derived
// from one), `destination` shows that region of that image. Whatever was
// noted before over any part of `destination` ends either way. Nothing for
// an in-place write.
void NoteDerivedPlane(const plane_view& source, const plane_view& destination) noexcept;

// The attributes of the vehicle that `region` was cut around, or null when
// the region is not inside a recorded image or a range derived from one,
// holds none of its plates, or that vehicle has nothing scripted. Throws
// std::bad_alloc.
std::shared_ptr<const vehicle_attributes> VehicleInRegion(const plane_view& region);

} // namespace rask_internal
