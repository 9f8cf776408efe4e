#include "scene_plan.h"

#include <algorithm>
#include <cmath>

namespace plenar_scenes {

namespace {

struct lane {
    heading_kind heading;
    double x0, z0, dx, dz; // where the ground centre starts, direction
    double length;
    double min_speed, max_speed;
    double min_gap, max_gap; // seconds between one vehicle leaving room and the next entering
};

// Two lanes toward the camera on the left, two away on the right, and a
// crossing road 36 to 42 m ahead, one lane each way.
constexpr lane kLanes[] = {
    {heading_kind::toward, -1.8, 95, 0, -1, 96, 9, 15, 1.0, 4.0},
    {heading_kind::toward, -5.4, 95, 0, -1, 96, 11, 17, 2.0, 6.0},
    {heading_kind::away, 1.8, -1, 0, 1, 96, 9, 15, 1.5, 5.0},
    {heading_kind::away, 5.4, -1, 0, 1, 96, 11, 17, 2.0, 7.0},
    {heading_kind::across, -34, 36.5, 1, 0, 68, 6, 10, 3.0, 9.0},
    {heading_kind::across, 34, 41.5, -1, 0, 68, 6, 10, 4.0, 10.0},
};

const class_shape& PickShape(scene_random& random)
{
    double total = 0;
    for (const class_shape& c : VehicleClasses())
        total += c.weight;
    double at = random.uniform(0, total);
    for (const class_shape& c : VehicleClasses()) {
        if (at < c.weight)
            return c;
        at -= c.weight;
    }
    return VehicleClasses().front();
}

const make_model& PickModel(vehicle_class kind, scene_random& random)
{
    std::vector<const make_model*> fitting;
    for (const make_model& m : MakesAndModels()) {
        if (m.kind == kind)
            fitting.push_back(&m);
    }
    return *fitting[random.below(fitting.size())];
}

// What a vehicle is and looks like; its path is set by the lane.
planned_vehicle MakeVehicle(const scene_options& options, scene_random& random)
{
    planned_vehicle v;
    v.shape = &PickShape(random);
    v.colour = &random.pick(BodyColours());
    v.model = &PickModel(v.shape->kind, random);
    v.format = &random.pick(PlateFormats());
    v.plate = MakePlateNumber(*v.format, random);
    v.font = options.font != 0 ? options.font : static_cast<int>(1 + random.below(kFontCount));
    const double dirtChance = options.level == difficulty::easy ? 0 : options.level == difficulty::normal ? 0.3 : 0.5;
    if (random.chance(dirtChance))
        v.dirt = options.level == difficulty::hard && random.chance(0.4) ? random.uniform(0.65, 0.9)
                                                                           : random.uniform(0.1, 0.45);
    const bool motorcycle = v.shape->kind == vehicle_class::motorcycle;
    v.driver = {true, !motorcycle && random.chance(0.75)};
    v.passenger.occupied = random.chance(motorcycle ? 0.2 : 0.45);
    v.passenger.belted = v.passenger.occupied && !motorcycle && random.chance(0.7);
    v.looks = random.next();
    return v;
}

// The vehicles of one lane entering before `horizon` seconds; the first is
// already on its way when the clip starts.
void PlanLane(const lane& l, const scene_options& options, scene_random& random, double horizon,
              std::vector<planned_vehicle>& out)
{
    const double speed = random.uniform(l.min_speed, l.max_speed);
    const double busy = options.level == difficulty::hard ? 0.6 : options.level == difficulty::easy ? 1.4 : 1.0;
    double enter = -random.uniform(0, 0.6) * l.length / speed;
    while (enter < horizon) {
        planned_vehicle v = MakeVehicle(options, random);
        v.heading = l.heading;
        // The ground centre starts half a vehicle before the lane's start,
        // so the whole vehicle enters.
        v.start_x = l.x0 - l.dx * v.shape->length / 2;
        v.start_z = l.z0 - l.dz * v.shape->length / 2;
        v.dir_x = l.dx;
        v.dir_z = l.dz;
        v.length = l.length + v.shape->length;
        v.speed = speed;
        v.enter = enter;
        const double room = (v.shape->length + 4.0) / speed;
        enter += room + busy * random.uniform(l.min_gap, l.max_gap);
        out.push_back(std::move(v));
    }
}

std::vector<planned_vehicle> PlanLanes(const scene_options& options, double horizon)
{
    const scene_random root(options.seed);
    std::vector<planned_vehicle> all;
    for (std::size_t i = 0; i < std::size(kLanes); ++i) {
        scene_random random = root.fork(i + 1);
        PlanLane(kLanes[i], options, random, horizon, all);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const planned_vehicle& a, const planned_vehicle& b) { return a.enter < b.enter; });
    return all;
}

} // namespace

scene_plan PlanScene(const scene_options& options)
{
    scene_plan plan;
    if (options.vehicles) {
        // Plan far enough ahead to hold the vehicles asked for, then keep the
        // first of them; the clip lasts until the last has left.
        const auto wanted = static_cast<std::size_t>(*options.vehicles);
        double horizon = 10;
        std::vector<planned_vehicle> all = PlanLanes(options, horizon);
        while (all.size() < wanted) {
            horizon *= 2;
            all = PlanLanes(options, horizon);
        }
        all.resize(wanted);
        double end = 0;
        for (const planned_vehicle& v : all)
            end = std::max(end, v.leave());
        plan.vehicles = std::move(all);
        plan.frames = static_cast<int>(std::ceil(end * options.fps)) + 1;
    } else {
        const double duration = options.duration.value_or(10.0);
        plan.frames = std::max(1, static_cast<int>(std::lround(duration * options.fps)));
        const double end = static_cast<double>(plan.frames) / options.fps;
        for (planned_vehicle& v : PlanLanes(options, end)) {
            if (v.leave() > 0)
                plan.vehicles.push_back(std::move(v));
        }
    }
    for (std::size_t i = 0; i < plan.vehicles.size(); ++i)
        plan.vehicles[i].id = static_cast<int>(i + 1);
    return plan;
}

const char* HeadingName(heading_kind heading)
{
    switch (heading) {
    case heading_kind::away:
        return "away";
    case heading_kind::across:
        return "across";
    case heading_kind::toward:
        break;
    }
    return "toward";
}

const char* FontName(int font)
{
    constexpr const char* kNames[] = {"simplex", "duplex", "complex"};
    return font >= 1 && font <= kFontCount ? kNames[font - 1] : "simplex";
}

} // namespace plenar_scenes
