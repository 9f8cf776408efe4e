/*
 * Writes a scene's detection script: the constructor puts two '#' header lines on the stream, then
 * each frame call writes one JSON line per readable plate. A line holds the plate text, its
 * rounded corners, the vehicle box cut to the frame, the plan's template, make, model and class,
 * and a seatbelt object. Seat rectangles are made relative to the region derived from the plate,
 * and the windscreen is only reported when both seats overlap that region. The writer keeps
 * references to the stream, options and plan, so all three must outlive it.
 */
#include "detection_writer.h"

#include "json_line.h"
#include "scene_clock.h"

#include <algorithm>
#include <cmath>

namespace plenar_scenes {

using plenar_host_program::json_line;

namespace {

constexpr double kPlateConfidence = 0.95;
constexpr double kSeatConfidence = 0.9;

struct int_rect {
    long left, top, right, bottom; // inclusive
};

// The analysed region around a plate, as the recogniser derives it.
int_rect RegionAroundPlate(const std::array<long, 8>& q, int width, int height)
{
    // Corners run top left, top right, bottom right, bottom left, so indices 0 and 6 are the left
    // x values and 1 and 3 the top y values.
    const long left = std::min(q[0], q[6]);
    const long top = std::min(q[1], q[3]);
    const long right = std::max(q[2], q[4]);
    const long bottom = std::max(q[5], q[7]);
    const double w = static_cast<double>(right - left + 1);
    const double cx = (static_cast<double>(left) + right) / 2;
    const double cy = (static_cast<double>(top) + bottom) / 2;
    // Rounds, then clamps to [0, last], so edges stay inclusive pixel indices. Example: a plate
    // spanning x 100..139 gives w 40 and cx 119.5, so left is round(49.5) = 50 and right is
    // round(189.5) = 190.
    const auto cut = [](double v, int last) { return static_cast<long>(std::clamp(std::round(v), 0.0, static_cast<double>(last))); };
    return {cut(cx - 1.75 * w, width - 1), cut(cy - 2.5 * w, height - 1), cut(cx + 1.75 * w, width - 1),
            cut(cy + 0.5 * w, height - 1)};
}

int Status(const seat& s)
{
    // An unoccupied seat reads as empty whatever its belted flag says.
    return !s.occupied ? kSeatEmpty : s.belted ? kSeatBelted : kSeatUnbelted;
}

// The seat's rectangle relative to `region`, or false when it does not lie
// within it.
bool SeatInRegion(const quad& q, const int_rect& region, int_rect& out)
{
    // Takes the quad's bounding box, widened outward by floor and ceil so partly covered pixels
    // count.
    double l = q[0].x, r = q[0].x, t = q[0].y, b = q[0].y;
    for (const cv::Point2d& p : q) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    const long w = region.right - region.left;
    const long h = region.bottom - region.top;
    // Each edge is shifted to region coordinates and clamped to [0, region size]. A seat wholly
    // left of the region, say x 30.2..45.7 against left 50, clamps to 0..0 and fails the test
    // below.
    out = {std::clamp(std::lround(std::floor(l)) - region.left, 0L, w),
           std::clamp(std::lround(std::floor(t)) - region.top, 0L, h),
           std::clamp(std::lround(std::ceil(r)) - region.left, 0L, w),
           std::clamp(std::lround(std::ceil(b)) - region.top, 0L, h)};
    return out.right > out.left && out.bottom > out.top;
}

void SeatEntry(json_line& line, const char* name, const int_rect& r, const seat& s)
{
    // Writes name: {"rect": [left, top, right, bottom], "status": code, "confidence": 0.9}.
    line.key(name).beginObject().key("rect").beginArray();
    line.number(static_cast<std::int64_t>(r.left)).number(static_cast<std::int64_t>(r.top));
    line.number(static_cast<std::int64_t>(r.right)).number(static_cast<std::int64_t>(r.bottom));
    line.endArray().field("status", Status(s)).key("confidence").real(kSeatConfidence).endObject();
}

} // namespace

detection_writer::detection_writer(std::ostream& out, const scene_options& options, const scene_plan& plan)
    : mOut(out)
    , mOptions(options)
    , mPlan(plan)
{
    mOut << "# plenar-scenes seed " << options.seed << ": " << options.width << "x" << options.height << " at "
         << options.fps << " fps, " << plan.frames << " frames, difficulty " << DifficultyName(options.level) << "\n"
         << "# ts = epoch_us + round(index * 1000000 / fps), epoch_us " << kEpochMicros << "\n";
}

void detection_writer::frame(const frame_sightings& seen)
{
    const std::uint64_t ts = FrameMicros(static_cast<std::uint64_t>(seen.index), static_cast<std::uint64_t>(mOptions.fps));
    for (const vehicle_sighting& s : seen.vehicles) {
        if (!s.plate || !s.plate->readable)
            continue;
        // Vehicle ids are 1-based indexes into the plan, so each id must lie in 1..plan size.
        const planned_vehicle& v = mPlan.vehicles[static_cast<std::size_t>(s.id - 1)];
        std::array<long, 8> q{};
        // Corners are rounded once here, and the same integers are both written and used to derive
        // the region below.
        for (int i = 0; i < 4; ++i) {
            q[2 * i] = std::lround(s.plate->corners[i].x);
            q[2 * i + 1] = std::lround(s.plate->corners[i].y);
        }
        json_line line;
        line.field("kind", "plate").field("ts", ts).field("text", v.plate.text);
        line.key("quad").beginArray();
        for (const long c : q)
            line.number(static_cast<std::int64_t>(c));
        line.endArray();
        line.key("vehicle").beginArray();
        // Right and bottom are the box's far edges, rounded and capped at the last pixel. Example:
        // x 600 plus width 40 in a 640-wide frame gives 640, capped to 639.
        const long right = std::min<long>(mOptions.width - 1, std::lround(s.box.x + s.box.width));
        const long bottom = std::min<long>(mOptions.height - 1, std::lround(s.box.y + s.box.height));
        line.number(static_cast<std::int64_t>(std::lround(s.box.x))).number(static_cast<std::int64_t>(std::lround(s.box.y)));
        line.number(static_cast<std::int64_t>(right)).number(static_cast<std::int64_t>(bottom));
        line.endArray();
        line.key("confidence").real(kPlateConfidence).field("template", v.format->name);
        line.field("make", v.model->make).field("model", v.model->model).field("class", v.shape->name);

        const int_rect region = RegionAroundPlate(q, mOptions.width, mOptions.height);
        int_rect driver{};
        int_rect passenger{};
        line.key("seatbelt").beginObject();
        // The windscreen is reported only if both seats were seen and each keeps a positive area
        // inside the region; otherwise no seat entries are written.
        if (s.driver_seat && s.passenger_seat && SeatInRegion(*s.driver_seat, region, driver) &&
            SeatInRegion(*s.passenger_seat, region, passenger)) {
            line.field("windscreen", true);
            SeatEntry(line, "left", driver, v.driver);
            SeatEntry(line, "right", passenger, v.passenger);
        } else {
            line.field("windscreen", false);
        }
        line.endObject();
        mOut << line.finish() << '\n';
    }
}

} // namespace plenar_scenes
