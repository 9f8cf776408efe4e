// The command line of plenar-host:
//
//   plenar-host [options] <pipeline.json>
//
// Options take their value as the next word or after '='
// ("--output out.jsonl", "--output=out.jsonl"); "--" ends the options.
// Every fault is a usage_error whose text says what is wrong; the caller
// prints it with the usage line and exits with kExitUsage.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plenar_host_program {

// Exit codes a script can rely on.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1; // the run failed (a deliverable, a unit, the output)
constexpr int kExitUsage = 2;   // the command line, the description or the detection script is wrong

// The default keeps errors and warnings: the units log every frame at the
// levels above.
constexpr int kDefaultLogLevel = 2;

class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct program_options {
    bool help = false;
    bool version = false;
    std::string description;                   // the pipeline description file
    std::string output;                        // empty: standard output
    std::string detections;                    // empty: the description's, if any
    std::optional<std::chrono::milliseconds> duration; // stop after this long
    int log_level = kDefaultLogLevel;
    std::string log_file;                      // empty: standard error
};

// `args` without the program name.
program_options ParseOptions(const std::vector<std::string>& args);

// The --help text.
std::string HelpText();
// "usage: plenar-host [options] <pipeline.json>"
std::string UsageLine();

} // namespace plenar_host_program
