// Test kit for driving the real plenar_mmr_bundle deliverable through the
// host stand-in: configuration texts, track reports built the way an ANPR
// unit builds them, a producer that emits them on the test's thread, and a
// fixture that loads the deliverable, creates the node and one make/model
// unit, links it and tears everything down in the host's order (producers
// before consumers, units before the deliverable).
#pragma once

#include "plenar_host/action_handler.h"
#include "plenar_host/blob_recorder.h"
#include "plenar_host/bundle_loader.h"
#include "plenar_host/link_set.h"
#include "plenar_host/stats_collector.h"
#include "plenar_host/unit_handler.h"
#include "plenar_testing/blob_list.h"
#include "plenar_testing/log_capture.h"
#include "plenar_testing/track_source.h"
#include "tarvo/geometry.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/mutex.h"
#include "tarvo/unit_factory_like.h"
#include "tarvo/unit_like.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

namespace mmr_testing {

using namespace std::chrono_literals;
using Tarvo::Support::blob_ptr;

// Long enough for a loaded sanitizer build; the waits return as soon as
// what they wait for has happened.
constexpr std::chrono::milliseconds kWait = 20s;

// A make/model configuration with the given "engines" text.
std::string MmrConf(const std::string& engines = "[]");

// The corners of a plate 100 x 22 pixels whose top-left corner is (x, y).
Tarvo::quad2_i16 PlateAt(short x, short y);

struct report_options {
    std::uint64_t ts = 1000;
    std::uint8_t stat = 4;          // 1 start report; 4, 5, 7 final
    bool track = true;              // holds an "ANPR/TRACK" blob
    bool frame = true;              // holds a frame
    bool bgr = false;               // the frame is "FRAME/BGR" (no luma plane)
    std::uint16_t width = 640;
    std::uint16_t height = 480;
    Tarvo::quad2_i16 plate = PlateAt(270, 380);
    std::uint64_t observedAt = 0;   // time stamp of the plate observation; 0: ts
    std::uint64_t listTs = 0;       // time stamp of the report list; 0: ts
};

// What the make/model recogniser is to read on a report's vehicle: a null
// text is not recognised.
struct vehicle_reading {
    const char* make = nullptr;
    float makeConfidence = 0;
    const char* model = nullptr;
    float modelConfidence = 0;
    const char* vehicleClass = nullptr;
    float classConfidence = 0;
};

// Scripts the report's plate, with `reading` on its vehicle, at the
// report's time and marks its frame with it, as the ANPR unit's processing
// would have. The script is emptied by every test's fixture.
void Script(Tarvo::blob_like* report, const report_options& options, const vehicle_reading& reading);

// What an "MMR/TRACK" blob of `list` says; nothing when there is none.
struct mmr_result {
    std::string make, model, vehicleClass;
    float makeConfidence, modelConfidence, classConfidence;
    std::uint64_t ts;
    std::string ref;
};
std::optional<mmr_result> MmrResult(Tarvo::blob_like* list);

// A grey (or BGR) frame stamped `ts` with reference text "cam-1".
blob_ptr Frame(const report_options& options);
// A track report as an ANPR unit emits it: a list of the track and its frame
// (either left out when the options say so), stamped `ts`.
blob_ptr Report(const report_options& options = {});
// The same with the given frame (several tracks of one frame).
blob_ptr Report(const report_options& options, const blob_ptr& frame);
// The list `report` holds the frame `frame` of, for reports built with a frame.
Tarvo::blob_like* FrameOf(Tarvo::blob_like* report);
using plenar_testing::Formats;

// Track reports are emitted from the test's thread.
using plenar_testing::track_source;

class MmrPluginTest : public ::testing::Test {
protected:
    MmrPluginTest();
    ~MmrPluginTest() override;

    // The node "mmr-node" (made once) and its factory face.
    Tarvo::unit_factory_like* nodeFactory();
    // Makes the unit "mm-1" (or `name`) through the node; false when refused.
    bool create(const std::string& conf = MmrConf(), const char* name = "mm-1");
    // Links the unit to the source and the statistics collector and
    // subscribes the recorder to its output.
    void linkAll();
    // create + linkAll + startup, waiting for onUnitStarted.
    void start(const std::string& conf = MmrConf());
    // Emits `report` from the source and waits until the recorder has `n`
    // reports in all.
    bool feed(Tarvo::blob_like* report, std::size_t n);

    template <class Face>
    Face* face(const char* name)
    {
        return static_cast<Face*>(unit->queryLike(name));
    }
    Tarvo::like* identity() { return static_cast<Tarvo::like*>(unit->queryLike("like")); }
    // The statistics lines the collector gets right now.
    std::vector<std::string> collect();
    // The reports the recorder kept, in arrival order.
    std::vector<blob_ptr> received() const;

    plenar_testing::log_capture log;
    plenar_host::bundle_loader loader{"plenar_mmr_bundle"};
    plenar_host::stats_collector stats;
    plenar_host::unit_handler units;
    plenar_host::action_handler actions;
    plenar_host::blob_recorder recorder{true};
    track_source source;
    Tarvo::unit_like* node = nullptr;
    Tarvo::unit_like* unit = nullptr;
};

} // namespace mmr_testing
