/*
 * Writes the ground truth as JSON lines. The constructor writes a scene header first. Each frame
 * call first writes a vehicle line for each id seen there for the first time, then a frame line
 * listing every sighting. Coordinates and measures are rounded to hundredths.
 */
#include "truth_writer.h"

#include "json_line.h"
#include "scene_clock.h"

#include <cmath>

namespace plenar_scenes {

using plenar_host_program::json_line;

namespace {

// For example, 3.14159 becomes 3.14.
double Hundredths(double v)
{
    return std::round(v * 100) / 100;
}

void Seat(json_line& line, const char* name, const seat& s)
{
    line.key(name).beginObject().field("occupied", s.occupied).field("belted", s.belted).endObject();
}

} // namespace

truth_writer::truth_writer(std::ostream& out, const scene_options& options, const scene_plan& plan)
    : mOut(out)
    , mOptions(options)
    , mPlan(plan)
{
    json_line line;
    line.field("type", "scene").field("generator", "plenar-scenes").field("seed", mOptions.seed);
    line.field("width", mOptions.width).field("height", mOptions.height).field("fps", mOptions.fps);
    line.field("frames", plan.frames).field("difficulty", DifficultyName(mOptions.level));
    // The header states the timestamp formula, and each frame line carries the value computed by
    // FrameMicros.
    line.field("epoch_us", kEpochMicros).field("ts", "epoch_us + round(index * 1000000 / fps)");
    mOut << line.finish() << '\n';
}

void truth_writer::vehicle(const planned_vehicle& v)
{
    json_line line;
    line.field("type", "vehicle").field("id", v.id).field("plate", v.plate.text).field("template", v.format->name);
    line.field("class", v.shape->name).field("colour", v.colour->name);
    line.field("make", v.model->make).field("model", v.model->model);
    line.key("seats").beginObject();
    Seat(line, "driver", v.driver);
    Seat(line, "passenger", v.passenger);
    line.endObject();
    line.field("heading", HeadingName(v.heading)).field("font", FontName(v.font));
    line.key("dirt").real(Hundredths(v.dirt));
    line.key("speed").real(Hundredths(v.speed));
    mOut << line.finish() << '\n';
}

void truth_writer::frame(const frame_sightings& seen)
{
    for (const vehicle_sighting& s : seen.vehicles) {
        // `second` is true only on an id's first sighting. The plan assigns ids 1, 2, … in vector
        // order, so id − 1 indexes it.
        if (mAnnounced.insert(s.id).second)
            vehicle(mPlan.vehicles[static_cast<std::size_t>(s.id - 1)]);
    }
    json_line line;
    line.field("type", "frame").field("index", seen.index);
    line.field("ts", FrameMicros(static_cast<std::uint64_t>(seen.index), static_cast<std::uint64_t>(mOptions.fps)));
    line.key("vehicles").beginArray();
    for (const vehicle_sighting& s : seen.vehicles) {
        line.beginObject().field("id", s.id);
        line.key("box").beginArray();
        // The box is written as x1, y1, x2, y2, already clipped to the screen by the renderer.
        for (const double v : {s.box.x, s.box.y, s.box.x + s.box.width, s.box.y + s.box.height})
            line.real(Hundredths(v), 9);
        line.endArray();
        if (s.plate) {
            const plate_sighting& p = *s.plate;
            line.key("plate").beginObject().key("corners").beginArray();
            for (const cv::Point2d& c : p.corners)
                line.beginArray().real(Hundredths(c.x), 9).real(Hundredths(c.y), 9).endArray();
            line.endArray();
            line.key("width_px").real(Hundredths(p.width_px), 9).key("height_px").real(Hundredths(p.height_px), 9);
            line.key("char_px").real(Hundredths(p.char_px), 9).key("visible").real(Hundredths(p.visible), 9);
            line.key("blur_px").real(Hundredths(p.blur_px), 9).key("light").real(Hundredths(p.light), 9);
            line.field("readable", p.readable).endObject();
        } else {
            // A null plate means the vehicle had no plate in view or a plate corner fell outside
            // the frame.
            line.key("plate").null();
        }
        line.endObject();
    }
    line.endArray();
    mOut << line.finish() << '\n';
}

} // namespace plenar_scenes
