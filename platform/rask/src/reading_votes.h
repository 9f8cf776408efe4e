// What a track has read so far: every reading of its plate votes, and the
// track's text, character confidences, confidence and template follow the
// votes.
//
// Readings vote first on the text length (the length most readings had;
// ties go to the greater summed confidence, then to the longer text), then,
// among the readings of that length, per character position: each reading
// gives its character the character's confidence, and the character with
// the greatest sum wins (ties to the smaller character code, so the outcome
// never depends on the order of a map). A winning character's confidence is
// its sum over the number of readings of that length, so disagreement lowers
// it; the track confidence (0..100) is the mean of those. The template is
// the one most readings had, ties going to the latest.
//
// Owned by its track; used on the recogniser's thread only.
#pragma once

#include "plate_detection.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace rask_internal {

struct plate_consensus {
    std::array<wchar_t, kPlateTextMax> text{};
    size_t length = 0;
    std::array<float, kPlateTextMax> confidence{};
    float trackConfidence = 0.0f; // 0..100
    uint32_t templateCode = 0;
};

class reading_votes {
public:
    void add(const plate_detection& reading);
    plate_consensus consensus() const;

private:
    struct length_votes {
        uint32_t readings = 0;
        double confidenceSum = 0.0;
        std::vector<std::map<wchar_t, double>> positions; // character -> summed confidence
    };

    std::map<size_t, length_votes> mByLength;
    std::map<uint32_t, uint64_t> mTemplates; // code -> readings
    std::map<uint32_t, uint64_t> mTemplateLastSeen; // code -> reading number
    uint64_t mReadings = 0;
};

} // namespace rask_internal
