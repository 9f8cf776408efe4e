// Test kit for the plate engine adapter end to end: a fixture that drives
// one adapter over real grey frames through the recognition library stand-in
// and gathers what all its calls answered; every test ends with every frame,
// image, user data, ensemble and result record given back (results_kit.h).
#pragma once

#include "results_kit.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace analyze_testing {

using namespace results_testing;
using plenar_testing::log_capture;

inline std::string Format(const char* format, std::uint64_t a, std::uint64_t b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

inline std::uint64_t FrameTs(std::uint64_t k)
{
    return kT0 + k * kPeriod;
}

// Drives one adapter and gathers what all its calls answered.
class EngineAnalyze : public ResultsTest {
protected:
    void open(const engine_conf& conf = AdapterConf())
    {
        adapter = NewAdapter(conf);
        ASSERT_NE(adapter, nullptr) << log.dump();
    }

    // Analyses a new grey frame at `ts`; the test holds no reference to it.
    void feed(std::uint64_t ts)
    {
        const blob_ptr frame = GreyFrame(ts);
        gather(Analyze(*adapter, frame.get()));
    }

    // Frames 0 .. last (FrameTs).
    void feedFrames(std::uint64_t first, std::uint64_t last)
    {
        for (std::uint64_t k = first; k <= last; ++k)
            feed(FrameTs(k));
    }

    call_results flush(Tarvo::blob_like* frame)
    {
        call_results r = Analyze(*adapter, frame, true);
        return r;
    }

    void gather(call_results r)
    {
        for (auto& [ts, scene] : r.scenes) {
            if (!scenes.emplace(ts, std::move(scene)).second)
                ADD_FAILURE() << "a second scene for " << ts;
        }
        for (auto& t : r.tracks)
            tracks.push_back(std::move(t));
        if (r.max_ts != 0) {
            spanMin = std::min(spanMin, r.min_ts);
            spanMax = std::max(spanMax, r.max_ts);
        }
    }

    std::uint8_t ref() const { return AsEngine(*adapter).getRef(); }

    std::vector<const vrp_track*> tracksWithStat(std::uint8_t stat) const
    {
        std::vector<const vrp_track*> out;
        for (const auto& t : tracks)
            if (t.stat == stat)
                out.push_back(&t);
        return out;
    }

    log_capture log;
    std::map<std::uint64_t, engine_scene> scenes;
    std::vector<vrp_track> tracks;
    std::uint64_t spanMin = kAllOnes;
    std::uint64_t spanMax = 0;
    std::unique_ptr<engine_like> adapter;
};

} // namespace analyze_testing
