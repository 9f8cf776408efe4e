// What each unit of a run made of its video, for the summary line and the
// run's outcome: the frames its sources offered, delivered and could not
// build (from the host's media channel of the unit), and its analyses (from
// its log lines, analysis_log.h). A run can end its stream normally while
// nothing in it worked; these reports are how it tells:
//
//   - a unit none of whose frames could be delivered (every one it was
//     offered failed to build) fails the run;
//   - a unit whose analyses failed while not one gave a result fails the
//     run;
//   - any other failed frame or analysis is a warning: the run succeeds and
//     says how many of what failed.
//
// Pure functions; control thread.
#pragma once

#include "analysis_log.h"
#include "json_line.h"
#include "plenar_host/media_server.h"
#include "plenar_host/pipeline_description.h"

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace plenar_host_program {

struct unit_report {
    std::string unit;
    plenar_host::media_counters frames;
    std::map<std::string, std::uint64_t> unbuilt_by;
    analysis_tally analyses;

    // Frames not built plus failed analyses, and both by what failed.
    std::uint64_t failed() const;
    std::map<std::string, std::uint64_t> failures() const;
};

// One report per unit that asked for video, in description order. Analyses
// on threads that asked for no unit's video are left out.
std::vector<unit_report> UnitReports(const plenar_host::pipeline_description& description,
                                     const std::vector<plenar_host::media_channel_report>& channels,
                                     const std::map<std::thread::id, analysis_tally>& analyses);

struct report_verdict {
    std::string error;   // why the run failed; empty when it did not
    std::string warning; // what failed in a run that still succeeded
};

report_verdict Judge(const std::vector<unit_report>& reports);

// "units": [{"unit":..., "offered":..., ...}, ...] into an open line.
void WriteUnitReports(json_line& line, const std::vector<unit_report>& reports);

} // namespace plenar_host_program
