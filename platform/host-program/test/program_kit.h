// Test kit for running the staged plenar-host: where it is, a scratch
// directory for descriptions and scripts, and reading its JSON Lines output.
#pragma once

#include "subprocess.h"

#include <json/json.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace plenar_host_program_testing {

using namespace std::chrono_literals;

// Generous for a loaded sanitizer build; runs end as soon as they are done.
constexpr std::chrono::milliseconds kRunTimeout = 120s;

// The staged installation root ($TARVO_DIST_HOME, set by the test runner).
std::string StageRoot();
// <root>/bin/plenar-host
std::string HostProgram();
// <root>/share/plenar/<name>
std::string SharedFile(const std::string& name);

// Runs the staged program with `args`.
process_result RunHost(const std::vector<std::string>& args, std::chrono::milliseconds timeout = kRunTimeout);

// A fresh directory, removed with everything in it at the end.
class temp_dir {
public:
    temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    ~temp_dir();

    const std::string& path() const noexcept { return mPath; }
    // Writes `text` to <dir>/<name> and returns that path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string mPath;
};

std::string ReadFile(const std::string& path);

// Each line of `text` parsed strictly as one JSON value; `bad` receives the
// lines that are not.
std::vector<Json::Value> ParseJsonLines(const std::string& text, std::vector<std::string>* bad);

// The final track lines of a finished run, by plate text, into `finals`. The
// run must exit 0 with JSON Lines ending in a successful summary; every track
// line must come from `unit`, and its start reports must not carry `added`
// (what the unit adds to a final report only). Fails the test otherwise,
// fatally where nothing further can be read: callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void ReadFinalTracks(const process_result& r, const std::string& unit, const char* added,
                     std::map<std::string, Json::Value>& finals);

} // namespace plenar_host_program_testing
