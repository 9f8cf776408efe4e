// Plate association: the cost of each (track, detection) pair and the greedy
// one-to-one choice (plate_association.h says why and how).
#include "plate_association.h"

#include "plate_geometry.h"

#include <algorithm>
#include <cmath>

namespace rask_internal {

namespace {

constexpr wchar_t kUnread = L'*';
constexpr double kLookAlikeCost = 0.5;

// Characters a reader takes for one another: Latin letters and digits of
// similar shape, and the Cyrillic letters plates share with Latin ones.
constexpr wchar_t kLookAlikes[][2] = {
    {L'0', L'O'}, {L'0', L'D'}, {L'O', L'D'}, {L'0', L'Q'}, {L'1', L'I'}, {L'1', L'L'}, {L'1', L'7'},
    {L'2', L'Z'}, {L'5', L'S'}, {L'6', L'G'}, {L'8', L'B'}, {L'8', L'3'}, {L'4', L'A'},
    {L'А', L'A'}, {L'В', L'B'}, {L'Е', L'E'}, {L'К', L'K'}, {L'М', L'M'}, {L'Н', L'H'},
    {L'О', L'O'}, {L'О', L'0'}, {L'Р', L'P'}, {L'С', L'C'}, {L'Т', L'T'}, {L'У', L'Y'},
    {L'Х', L'X'}, {L'В', L'8'},
};

// Substitution cost: 0 for equal characters or when either is kUnread, kLookAlikeCost for a pair
// listed in kLookAlikes in either order, 1 otherwise.
double ChangeCost(wchar_t a, wchar_t b) noexcept
{
    if (a == b || a == kUnread || b == kUnread)
        return 0.0;
    for (const auto& pair : kLookAlikes) {
        if ((pair[0] == a && pair[1] == b) || (pair[0] == b && pair[1] == a))
            return kLookAlikeCost;
    }
    return 1.0;
}

} // namespace

double ReadingDistance(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) noexcept
{
    // Returning early on an empty side also keeps the final division from dividing by zero.
    if (aLength == 0 || bLength == 0)
        return 0.0;
    // One row of the edit-distance table at a time; texts are at most
    // kPlateTextMax characters.
    double row[kPlateTextMax + 1];
    double next[kPlateTextMax + 1];
    // Clamped before the loops so row and next, sized kPlateTextMax + 1, are never indexed past
    // their end.
    aLength = std::min(aLength, kPlateTextMax);
    bLength = std::min(bLength, kPlateTextMax);
    for (size_t j = 0; j <= bLength; ++j)
        row[j] = static_cast<double>(j);
    for (size_t i = 1; i <= aLength; ++i) {
        next[0] = static_cast<double>(i);
        for (size_t j = 1; j <= bLength; ++j) {
            // Cheapest of deletion, insertion or substitution. Example: "A12" against "A1Z" pays
            // only 0.5 for 2/Z, so the result is 0.5 / 3 ≈ 0.17, within kMaxReadingDistance.
            next[j] = std::min({row[j] + 1.0, next[j - 1] + 1.0, row[j - 1] + ChangeCost(a[i - 1], b[j - 1])});
        }
        std::copy(next, next + bLength + 1, row);
    }
    return row[bLength] / static_cast<double>(std::max(aLength, bLength));
}

std::vector<plate_match> AssociatePlates(uint64_t ts, const std::vector<std::unique_ptr<plate_track>>& tracks,
                                         const std::vector<plate_detection>& detections)
{
    std::vector<plate_box> boxes;
    boxes.reserve(detections.size());
    for (const plate_detection& d : detections)
        boxes.push_back(plate_box::OfQuad(d.quad));

    std::vector<plate_match> pairs;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const plate_track& track = *tracks[t];
        if (track.ended)
            continue;
        const plate_box predicted = track.predicted(ts);
        // 0 when ts is not later than the last sighting, so the unsigned subtraction cannot wrap.
        const double seconds = ts > track.seenTs ? static_cast<double>(ts - track.seenTs) / 1e6 : 0.0;
        // One image later at 25 per second (0.04 s) gives 1 + 25 × 0.04 = 2 widths; from 0.28 s on
        // it stays at 8.
        const double widths = std::min(kGateMaxWidths, kGateWidths + kGateWidthsPerSecond * seconds);
        const rask_plate_info_spec& reading = track.info->spec;
        for (size_t d = 0; d < detections.size(); ++d) {
            const plate_box& box = boxes[d];
            const double overlap = std::max(Overlap(box, track.box), Overlap(box, predicted));
            // At least one pixel, so a zero-width box cannot make the distance infinite.
            const double radius = std::max(1.0, widths * std::max(track.box.width(), box.width()));
            const double distance =
                std::hypot(box.centreX() - predicted.centreX(), box.centreY() - predicted.centreY()) / radius;
            const double unlike =
                ReadingDistance(reading.text, reading.char_count, detections[d].text.data(), detections[d].length);
            const bool gated = distance <= 1.0 && unlike <= kMaxReadingDistance;
            // Cost example: distance 0.5, reading 0.1 and overlap 0.6 give 0.5 + 0.1 + 0.4 = 1.0.
            if (overlap >= kMinOverlap || gated)
                pairs.push_back({distance + unlike + (1.0 - overlap), t, d});
        }
    }
    // Ties go to the lower track index, then the lower detection index, so the choice is
    // deterministic.
    std::sort(pairs.begin(), pairs.end(), [](const plate_match& a, const plate_match& b) {
        if (a.cost != b.cost)
            return a.cost < b.cost;
        return a.track != b.track ? a.track < b.track : a.detection < b.detection;
    });

    std::vector<bool> trackTaken(tracks.size(), false);
    std::vector<bool> detectionTaken(detections.size(), false);
    std::vector<plate_match> chosen;
    // A pair is taken only when neither side was taken by a cheaper one; the result stays in cost
    // order.
    for (const plate_match& m : pairs) {
        if (trackTaken[m.track] || detectionTaken[m.detection])
            continue;
        trackTaken[m.track] = true;
        detectionTaken[m.detection] = true;
        chosen.push_back(m);
    }
    return chosen;
}

} // namespace rask_internal
