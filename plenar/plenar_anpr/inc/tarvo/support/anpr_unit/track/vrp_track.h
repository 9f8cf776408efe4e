// vrp_track: one plate track as the plate engine adapter reports it when it
// starts or ends, handed (after alarm matching) to Blob__CreateAnprTrack,
// which takes it over.
//
// Owns its texts, lists and its frame reference (released with it). Move
// only: a copy would have to share the frame reference.
#pragma once

#include "tarvo/support/anpr_unit/track/vrp_static.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::AnprUnit {

struct vrp_track {
    vrp_track() = default;
    vrp_track(vrp_track&&) noexcept = default;
    vrp_track& operator=(vrp_track&&) noexcept = default;
    vrp_track(const vrp_track&) = delete;
    vrp_track& operator=(const vrp_track&) = delete;

    // The track's best frame (one reference, may be empty).
    blob_ptr frame;
    // Names of the alarms matched to the track.
    std::vector<std::string> alarms;
    // Final text, template code (top 12 bits: ISO 3166 numeric country code;
    // named template_code as `template` is a C++ keyword) and the
    // recogniser's confidence.
    std::wstring text;
    std::uint32_t template_code = 0;
    float confidence = 0;
    // Observations, both lists in ascending time order (vrp_track_items).
    std::vector<vrp_static> primary;
    std::vector<vrp_static> secondary;
    // Reporting state when emitted: 1 start; 4, 5 or 7 final.
    std::uint8_t stat = 0;
    // The `ref` of the adapter that emitted it.
    std::uint8_t engine_ref = 0;
};

} // namespace Tarvo::Support::AnprUnit
