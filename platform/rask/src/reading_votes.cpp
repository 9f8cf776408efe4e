/*
 * Tallies the plate readings of one track and turns the tally into a consensus. add counts every
 * reading under its template and, when the reading has text, files its per-position character
 * votes under its text length. consensus reads those tallies back in three steps: first the
 * template, then the winning length, then the winning character at each position of that length.
 */
#include "reading_votes.h"

namespace rask_internal {

void reading_votes::add(const plate_detection& reading)
{
    ++mReadings;
    ++mTemplates[reading.templateCode];
    // Keeps the reading number so that a tie in count goes to the template seen last. For example,
    // codes A, B, A, B leave both with count 2, and B wins because it was last seen at reading 4,
    // against 3 for A.
    mTemplateLastSeen[reading.templateCode] = mReadings;
    // An empty reading still counts toward the template but casts no text vote.
    if (reading.length == 0)
        return;

    length_votes& votes = mByLength[reading.length];
    // All readings filed under this length have the same size, so only the first one grows the
    // vector.
    votes.positions.resize(reading.length);
    ++votes.readings;
    for (size_t i = 0; i < reading.length; ++i) {
        votes.positions[i][reading.text[i]] += reading.confidence[i];
        votes.confidenceSum += reading.confidence[i];
    }
}

plate_consensus reading_votes::consensus() const
{
    plate_consensus out;

    uint64_t bestCount = 0;
    uint64_t bestLast = 0;
    for (const auto& [code, count] : mTemplates) {
        // add sets mTemplateLastSeen for every code it counts, so at() finds each key here.
        const uint64_t last = mTemplateLastSeen.at(code);
        if (count > bestCount || (count == bestCount && last > bestLast)) {
            out.templateCode = code;
            bestCount = count;
            bestLast = last;
        }
    }

    const length_votes* chosen = nullptr;
    for (const auto& [length, votes] : mByLength) {
        // Ascending lengths: ">=" on a full tie hands the win to the longer text.
        if (chosen == nullptr || votes.readings > chosen->readings ||
            (votes.readings == chosen->readings && votes.confidenceSum >= chosen->confidenceSum))
            chosen = &votes;
    }
    // With no text votes, the template is still returned, and length and confidences stay 0; this
    // also keeps the mean below from dividing by zero.
    if (chosen == nullptr)
        return out;

    out.length = chosen->positions.size();
    double sum = 0.0;
    for (size_t i = 0; i < out.length; ++i) {
        wchar_t winner = 0;
        // Each position got at least one vote in add, so starting at -1 lets even a total of 0
        // win.
        double winnerSum = -1.0;
        for (const auto& [character, total] : chosen->positions[i]) {
            if (total > winnerSum) { // ascending codes: ties stay with the smaller one
                winner = character;
                winnerSum = total;
            }
        }
        out.text[i] = winner;
        // For example, 3 readings of this length with 'A' at 0.9 and 0.8 and 'B' at 0.95: A wins
        // with 1.7, and its confidence is 1.7 / 3 ≈ 0.57.
        out.confidence[i] = static_cast<float>(winnerSum / chosen->readings);
        sum += out.confidence[i];
    }
    out.trackConfidence = static_cast<float>(100.0 * sum / static_cast<double>(out.length));
    return out;
}

} // namespace rask_internal
