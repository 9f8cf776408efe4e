// A pipeline of units run the way the host server runs them, built from a
// pipeline description.
//
// Life of a pipeline, each step on the calling (control) thread:
//   build()  loads each deliverable once (bundle_loader), creates the units
//            in description order (through their bundle or their node),
//            links each unit that takes partners to a link set holding the
//            host's media server ("media_server_like": its channel named
//            after the unit, so each unit's frames are counted), alarm producer
//            ("alarm_producer_like") and statistics collector
//            ("stats_collector_like") followed by the transmit pads of the
//            units linked to it, hands units that log alarms the host's
//            alarm log, and subscribes the recorders of "outputs";
//   start()  calls setup with each unit's configuration, starts the units
//            (consumers before producers) and waits for each to report
//            started and its setup to be answered with kS_OK, then raises
//            the described alarms at their times and starts periodic
//            statistics;
//   stop()   stops alarms and statistics (one last collection), then shuts
//            the units down producers first, waiting for each to report
//            stopped;
//   the destructor (or teardown()) stops what still runs, destroys the units
//   producers first and nodes last, then finalises and unloads the
//   deliverables.
// Failures throw pipeline_error naming the unit and the step. A unit that
// does not report stopped in time is neither destroyed nor is its
// deliverable unloaded (destroying it would wait forever); this is logged.
//
// The pipeline owns every host object the units were given and keeps them
// alive until the units are gone. Not thread-safe: one control thread.
#pragma once

#include "plenar_host/action_handler.h"
#include "plenar_host/alarm_log.h"
#include "plenar_host/alarm_producer.h"
#include "plenar_host/blob_recorder.h"
#include "plenar_host/bundle_loader.h"
#include "plenar_host/link_set.h"
#include "plenar_host/media_server.h"
#include "plenar_host/pipeline_description.h"
#include "plenar_host/stats_collector.h"
#include "plenar_host/unit_handler.h"

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plenar_host {

class pipeline_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class pipeline {
public:
    // `timeout` bounds every wait for a unit's notice.
    explicit pipeline(pipeline_description description,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
    pipeline(const pipeline&) = delete;
    pipeline& operator=(const pipeline&) = delete;
    ~pipeline();

    void build();
    void start();
    // True once `n` sources have delivered their whole frame count.
    bool waitSourceEnded(std::chrono::milliseconds timeout, std::uint64_t n = 1);
    void stop();
    void teardown() noexcept;

    // build, start, wait for the end of the stream (or `limit`), stop.
    void run(std::chrono::milliseconds limit);

    const pipeline_description& description() const noexcept { return mDescription; }
    // The unit named `name` as created, or null.
    Tarvo::unit_like* unit(const std::string& name) const;
    // The recorder of an output unit, or null.
    blob_recorder* output(const std::string& name) const;
    // Units that did not stop in time and were left alive.
    std::vector<std::string> stuck() const;

    media_server& media() noexcept { return mMedia; }
    alarm_producer& alarms() noexcept { return mAlarms; }
    alarm_log& alarmLog() noexcept { return mAlarmLog; }
    stats_collector& stats() noexcept { return mStats; }
    unit_handler& units() noexcept { return mUnitHandler; }
    action_handler& actions() noexcept { return mActionHandler; }

private:
    struct unit_slot {
        explicit unit_slot(const unit_description* d) : description(d) {}
        const unit_description* description;
        Tarvo::unit_like* unit = nullptr;
        std::string bundle;        // the deliverable whose code it runs
        bool is_node = false;      // other units were created through it
        bool startup_called = false;
        bool stopped_wait_failed = false;
        std::unique_ptr<link_set> links;
    };

    unit_slot& slot(const std::string& name);
    void createUnits();
    void linkUnits();
    void attachLogsAndOutputs();
    // Units in link order: every producer before its consumers.
    std::vector<unit_slot*> producersFirst();
    void stopServices() noexcept;
    void shutdownUnits() noexcept;

    const pipeline_description mDescription;
    const std::chrono::milliseconds mTimeout;

    // Host objects first: they outlive the units, which are destroyed in the
    // destructor's body.
    unit_handler mUnitHandler;
    action_handler mActionHandler;
    media_server mMedia;
    alarm_producer mAlarms;
    alarm_log mAlarmLog;
    stats_collector mStats;
    std::map<std::string, std::unique_ptr<blob_recorder>> mOutputs;

    std::map<std::string, std::unique_ptr<bundle_loader>> mLoaders;
    std::vector<unit_slot> mSlots; // description order
    bool mBuilt = false;
    bool mStarted = false;
    bool mServicesStopped = false;
    bool mTornDown = false;
};

} // namespace plenar_host
