// The program's pipeline description: the host library's pipeline
// description plus what only the program reads — the detection script the
// stand-in recogniser plays back:
//
//   { "detections": "default-detections.jsonl", "units": [...], ... }
//
// The program takes "detections" out of the text before the host library
// parses the rest, blanking it so that every other fault is still reported
// at its own line. A relative script path is resolved against the
// description's directory.
//
// Pure functions; any thread.
#pragma once

#include "plenar_host/pipeline_description.h"

#include <string>
#include <string_view>

namespace plenar_host_program {

struct host_description {
    plenar_host::pipeline_description pipeline;
    std::string detections;  // the script's path; empty when none is named
    int detections_line = 0; // where the description names it
};

// Throws plenar_host::description_error naming `origin`, the line and the
// reason. `directory` is what relative paths are resolved against ("" for
// the working directory).
host_description ParseHostDescription(std::string_view text, const std::string& origin,
                                      const std::string& directory);

// Reads and parses the file at `path`; an unreadable file is a
// description_error too.
host_description LoadHostDescription(const std::string& path);

// `path` made relative to `directory` when it is not absolute.
std::string ResolvePath(const std::string& path, const std::string& directory);

} // namespace plenar_host_program
