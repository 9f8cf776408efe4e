// Filling a result record (rask_result_info, rask/kov.h) from what the
// tracker knows: one image's reading of a plate, or a track's consensus.
// The record is the library's own view of a result; ensembles hand out
// copies of it and the tracking callbacks receive it.
#pragma once

#include "plate_detection.h"
#include "reading_votes.h"

#include "rask/kov.h"

#include <cstring>

namespace rask_internal {

template <class Reading>
void FillText(rask_plate_info_spec& spec, const Reading& reading)
{
    std::memset(spec.text, 0, sizeof spec.text);
    std::memset(spec.chars, 0, sizeof spec.chars);
    for (size_t i = 0; i < reading.length; ++i) {
        spec.text[i] = reading.text[i];
        spec.chars[i].confidence = reading.confidence[i];
        spec.chars[i].code = static_cast<int32_t>(reading.text[i]);
    }
    spec.char_count = reading.length;
    spec.template_code = reading.templateCode;
}

// Text, characters, template, confidence and position of one reading.
inline void FillReading(rask_plate_info_spec& spec, const plate_detection& reading)
{
    FillText(spec, reading);
    spec.confidence = reading.readingConfidence();
    std::memcpy(spec.quad, reading.quad, sizeof spec.quad);
    std::memcpy(spec.vehicle, reading.vehicle, sizeof spec.vehicle);
}

// Text, characters, template and confidence of a track.
inline void FillConsensus(rask_plate_info_spec& spec, const plate_consensus& consensus)
{
    FillText(spec, consensus);
    spec.confidence = consensus.trackConfidence;
}

} // namespace rask_internal
