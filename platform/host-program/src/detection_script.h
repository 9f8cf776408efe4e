// Giving the stand-in recogniser its detection script: the plates and
// vehicles it "sees" in each frame (platform/rask/README.md, "Detection
// scripts"). The program loads the script through the recogniser's control
// API before any deliverable is loaded, so that a faulty script is reported
// at once with its file, line and reason instead of failing the units' setup
// later; the script then serves every plate recogniser of the process.
//
// Control thread, before the pipeline is built.
#pragma once

#include <stdexcept>
#include <string>

namespace plenar_host_program {

// A script that cannot be used; what() reads "<file>:<line>: <reason>" or
// names the file and why it cannot be read.
class script_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the recogniser's script with the file at `path`.
void LoadDetectionScript(const std::string& path);

} // namespace plenar_host_program
