// Which track a plate continues, in scenes that break a pure overlap rule:
// plates that move more than their own size between images, vehicles that
// pass close to each other, plates hidden for a while, and plates that read
// alike in different places. Every scripted vehicle must come out as exactly
// one track (one start, one end) holding every sighting of that vehicle and
// nothing else.
#include "tracking_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using namespace tracking_testing;

// A vehicle of a scene: its plate moves evenly from `from` to `to` (script
// time, µs) between two centres, its width changing evenly, and is read in
// every image of that span except those in [hideFrom, hideTo). `misread`
// replaces the reading of every third image (null: always `text`).
struct scene_vehicle {
    const char* text;
    uint64_t from, to;
    double x0, y0, x1, y1;
    double w0, w1;
    uint64_t hideFrom = 0, hideTo = 0;
    const char* misread = nullptr;
};

struct association_case {
    const char* name;
    uint64_t lostUs;
    std::vector<scene_vehicle> vehicles;
};

constexpr double kAspect = 0.22; // plate height over width

const association_case kCases[] = {
    // Towards the camera, 25 px then more per image: four plate heights,
    // most of a plate width, and the plate triples in size.
    {"fast approach of a small plate", 1000000, {{"K 777 OP", 0, 600000, 640, 100, 660, 650, 40, 120}}},
    // The same in 0.4 s: more than a plate width per image at the start.
    {"very fast approach", 1000000, {{"K 778 OP", 0, 400000, 640, 100, 650, 650, 40, 110}}},
    // Away from the camera: the plate shrinks as fast.
    {"fast departure", 1000000, {{"M 123 XY", 0, 600000, 600, 650, 620, 120, 120, 40}}},
    // Side by side, both approaching fast: each plate lies within the other
    // track's gate in the first images, the readings tell them apart.
    {"two fast vehicles side by side", 1000000,
     {{"AA 1111", 0, 600000, 560, 100, 500, 650, 40, 100}, {"BB 2222", 0, 600000, 650, 100, 710, 650, 40, 100}}},
    // Crossing each other on neighbouring lanes: the boxes overlap for
    // several images.
    {"two vehicles crossing close", 1000000,
     {{"CC 3333", 0, 2000000, 100, 360, 1180, 360, 60, 60}, {"DD 4444", 0, 2000000, 1180, 370, 100, 370, 60, 60}}},
    // Hidden for 600 ms of a 1 s lost timeout while approaching: it comes
    // back where its motion puts it, larger.
    {"hidden less than the lost timeout", 1000000,
     {{"E 555 EE", 0, 1600000, 640, 120, 660, 640, 40, 110, 400000, 1000000}}},
    // Hidden right after its first sighting: no motion known, the gate grows
    // with the time unseen.
    {"hidden after one sighting", 1000000, {{"F 666 FF", 0, 800000, 300, 200, 700, 400, 50, 60, 40000, 200000}}},
    // Read with a wrong and an unread character every third image while
    // moving fast.
    {"misreads while moving fast", 1000000,
     {{"AB 123 C", 0, 600000, 640, 100, 660, 650, 40, 120, 0, 0, "A8 *23 C"}}},
    // One text, two places at once.
    {"identical texts far apart", 1000000,
     {{"SAME 1", 0, 1000000, 200, 300, 400, 300, 50, 50}, {"SAME 1", 0, 1000000, 1000, 300, 800, 300, 50, 50}}},
    // One text gone on the left, the same text appearing on the right soon
    // after, within the lost timeout: a different vehicle.
    {"identical texts one after the other", 1000000,
     {{"SAME 2", 0, 600000, 200, 300, 300, 300, 50, 50}, {"SAME 2", 800000, 1400000, 1100, 500, 1000, 500, 50, 50}}},
};

struct sighting {
    size_t vehicle;
    double cx, cy;
};

class KovAssociationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RaskControlForgetModules();
        LoadModules({"kov", "kov-eu", "kov-cis"});
        RaskControlScriptClear();
    }
    void TearDown() override
    {
        RaskControlScriptClear();
        RaskControlForgetModules();
    }

    // Scripts the scene; the sightings by image time-stamp.
    static std::multimap<uint64_t, sighting> ScriptScene(const association_case& c)
    {
        std::multimap<uint64_t, sighting> sightings;
        for (size_t v = 0; v < c.vehicles.size(); ++v) {
            const scene_vehicle& s = c.vehicles[v];
            unsigned image = 0;
            for (uint64_t ts = s.from; ts <= s.to; ts += kFrameUs, ++image) {
                if (ts >= s.hideFrom && ts < s.hideTo)
                    continue;
                const double f = static_cast<double>(ts - s.from) / static_cast<double>(s.to - s.from);
                const double cx = s.x0 + (s.x1 - s.x0) * f;
                const double cy = s.y0 + (s.y1 - s.y0) * f;
                const double w = s.w0 + (s.w1 - s.w0) * f;
                const char* text = s.misread != nullptr && image % 3 == 1 ? s.misread : s.text;
                Script(ts, Plate(text, cx, cy, w, w * kAspect));
                sightings.insert({ts, {v, cx, cy}});
            }
        }
        return sightings;
    }

    // The vehicle seen at `ts` with its plate centred on the observation's.
    static size_t VehicleOf(const std::multimap<uint64_t, sighting>& sightings, const observation& o)
    {
        const double cx = (o.quad[0] + o.quad[2]) / 2, cy = (o.quad[1] + o.quad[5]) / 2;
        const auto [first, last] = sightings.equal_range(o.ts);
        for (auto it = first; it != last; ++it) {
            if (std::abs(it->second.cx - cx) < 1e-6 && std::abs(it->second.cy - cy) < 1e-6)
                return it->second.vehicle;
        }
        return SIZE_MAX;
    }

    // One track per vehicle, each ended once, holding exactly the sightings
    // of its vehicle and read as its text.
    static void ExpectOneTrackPerVehicle(const association_case& c, const std::multimap<uint64_t, sighting>& sightings,
                                         const std::map<uint64_t, result_view>& finals,
                                         const std::map<uint64_t, int>& endings)
    {
        ASSERT_EQ(finals.size(), c.vehicles.size()) << "tracks for the scene's vehicles";
        std::set<size_t> vehiclesSeen;
        for (const auto& [id, r] : finals) {
            EXPECT_EQ(endings.at(id), 1) << "track " << id;
            ASSERT_FALSE(r.observations.empty());
            const size_t vehicle = VehicleOf(sightings, r.observations.front());
            ASSERT_NE(vehicle, SIZE_MAX);
            EXPECT_TRUE(vehiclesSeen.insert(vehicle).second) << "vehicle " << vehicle << " has two tracks";
            size_t own = 0;
            for (const auto& [ts, s] : sightings)
                own += s.vehicle == vehicle ? 1 : 0;
            EXPECT_EQ(r.observations.size(), own) << "track " << id << " of vehicle " << vehicle;
            for (const observation& o : r.observations)
                EXPECT_EQ(VehicleOf(sightings, o), vehicle) << "track " << id << " took a sighting at " << o.ts;
            const char* text = c.vehicles[vehicle].text;
            EXPECT_EQ(r.text, std::wstring(text, text + std::strlen(text))) << "track " << id;
        }
    }
};

TEST_F(KovAssociationTest, EveryVehicleIsOneTrackWithAllItsSightings)
{
    for (const association_case& c : kCases) {
        SCOPED_TRACE(c.name);
        RaskControlScriptClear();
        const std::multimap<uint64_t, sighting> sightings = ScriptScene(c);
        uint64_t lastTs = 0;
        for (const auto& [ts, s] : sightings)
            lastTs = std::max(lastTs, ts);

        tracking_probe probe;
        {
            session_options options;
            options.lostUs = c.lostUs;
            options.open.plate_width_min = 20;
            options.open.plate_width_max = 200;
            options.starMax = 2;
            plate_session session(probe, options);

            std::map<uint64_t, int> endings; // track id -> times reported ended
            std::map<uint64_t, result_view> finals;
            const auto take = [&](const std::vector<result_view>& results) {
                for (const result_view& r : results) {
                    if (r.ended()) {
                        ++endings[r.id];
                        finals[r.id] = r;
                    }
                }
            };
            for (uint64_t ts = 0; ts <= lastTs + c.lostUs + kFrameUs; ts += kFrameUs)
                take(session.process(ts));
            take(session.flush());

            ExpectOneTrackPerVehicle(c, sightings, finals, endings);
        }
        EXPECT_EQ(probe.liveUdata, 0);
        EXPECT_EQ(probe.inits, probe.finis);
    }
}

} // namespace
