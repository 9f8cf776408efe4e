// One run of a described pipeline, the way the program drives it:
//
//   1. build the pipeline (load the deliverables, create and link the units);
//   2. subscribe an event_writer to each output unit — the description's
//      "outputs", or, when it names none, every unit that produces tracks
//      or scenes and feeds no other unit;
//   3. stream the statistics lines into the output and start the pipeline;
//   4. wait until the video source has sent all its frames (then a short
//      settle for the events of the last frames), the --duration has passed,
//      SIGINT or SIGTERM arrives, a unit reports a failure or the output
//      cannot be written;
//   5. stop and tear the pipeline down (one last statistics collection);
//   6. judge what each unit made of its video (unit_report.h): a unit none
//      of whose frames could be delivered, or none of whose analyses gave a
//      result while some failed, fails the run; lesser failures are a
//      warning;
//   7. write the summary line.
//
// The caller blocks SIGINT and SIGTERM in every thread before any thread is
// started (BlockStopSignals) so that the run takes them with sigtimedwait on
// the control thread; after the first one they are given back their default
// action, so a second signal ends a run whose stop hangs.
#pragma once

#include "line_output.h"
#include "plenar_host/pipeline_description.h"

#include <chrono>
#include <optional>
#include <string>

namespace plenar_host_program {

struct run_settings {
    std::optional<std::chrono::milliseconds> duration;
    // Bound on every wait for a unit's notice (started, stopped, setup
    // answered).
    std::chrono::milliseconds notice_timeout{10000};
};

struct run_result {
    int exit_code = 0;   // kExitOk or kExitFailure
    std::string error;   // why the run failed; empty when it did not
    std::string warning; // what failed in a run that still succeeded
    // A unit did not stop and was left running: it may still write into the
    // output, so the caller ends the process without destroying it.
    bool units_left_running = false;
};

// Blocks SIGINT and SIGTERM in the calling thread (and so in every thread
// it starts afterwards) and ignores SIGPIPE, whose failed writes the output
// reports instead.
void BlockStopSignals();

run_result RunPipeline(const plenar_host::pipeline_description& description, line_output& output,
                       const run_settings& settings);

} // namespace plenar_host_program
