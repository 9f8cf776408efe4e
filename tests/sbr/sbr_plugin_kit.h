// Test kit for driving the real plenar_sbr_bundle deliverable through the
// host stand-in: configuration texts, and a fixture that loads the
// deliverable, owns a track producer, a statistics collector, the handlers
// and one unit, links them, offers track lists and tears everything down in
// the host's order (collector first, then the unit, then the deliverable).
#pragma once

#include "sbr_track_kit.h"

#include "plenar_host/action_handler.h"
#include "plenar_host/blob_recorder.h"
#include "plenar_host/bundle_loader.h"
#include "plenar_host/link_set.h"
#include "plenar_host/stats_collector.h"
#include "plenar_host/unit_handler.h"
#include "plenar_testing/blob_list.h"
#include "plenar_testing/log_capture.h"
#include "tarvo/unit_like.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace sbr_testing {

using namespace std::chrono_literals;

// Long enough for a loaded sanitizer build; waits return as soon as what
// they wait for has happened.
constexpr std::chrono::milliseconds kWait = 20s;

// A seat-belt configuration text: min-conf in percent, and the "contrast"
// member's text (empty: none).
std::string SbrConf(int minConf = 50, const std::string& contrast = "", const std::string& engines = "[]");

class SbrPluginTest : public ::testing::Test {
protected:
    SbrPluginTest() = default;
    ~SbrPluginTest() override;

    // Makes the unit "sbr-1" (or `name`); false when refused.
    bool create(const std::string& conf = SbrConf(), const char* name = "sbr-1");
    // Links the unit to the producer and the statistics collector and
    // subscribes the recorder to its output.
    void linkAll();
    // create + linkAll + startup, waiting for onUnitStarted.
    void start(const std::string& conf = SbrConf());
    void stopAndDestroy();

    template <class Face>
    Face* face(const char* name)
    {
        return static_cast<Face*>(unit->queryLike(name));
    }

    // Emits `list` from the producer and waits until the unit has passed
    // on one more list; returns that list (empty on time-out).
    blob_ptr offer(Tarvo::blob_like* list);
    // Offers a track made from `spec` with `frame` (a new frame when null).
    blob_ptr offerTrack(const track_spec& spec, Tarvo::blob_like* frame = nullptr);
    // Sends a setup and waits for its answer.
    int setup(const std::string& conf);
    // True once the log holds `n` lines of that level, function and text.
    bool waitLog(int level, const char* function, const std::string& message, std::size_t n = 1);
    // The statistics lines the collector gets right now.
    std::vector<std::string> collect();

    plenar_testing::log_capture log;
    plenar_host::bundle_loader loader{"plenar_sbr_bundle"};
    track_source producer;
    plenar_host::stats_collector stats;
    plenar_host::unit_handler units;
    plenar_host::action_handler actions;
    plenar_host::blob_recorder recorder{true};
    plenar_host::link_set links;
    Tarvo::unit_like* unit = nullptr;
};

// The blob of the list whose format begins with `format`, or null.
Tarvo::blob_like* Find(Tarvo::blob_like* list, const char* format);
using plenar_testing::Formats;

} // namespace sbr_testing
