// Running a program in a child process, for tests of programs: the child's
// standard output and error are captured, its exit status or the signal
// that ended it reported. The child inherits the environment (TARVO_DIST_HOME
// among it) plus the variables given.
//
// One subprocess object per child, used by one thread.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plenar_host_program_testing {

struct process_result {
    int exit_code = -1; // -1 when the child did not exit normally
    int signal = 0;     // the signal that ended it, else 0
    bool timed_out = false;
    std::string out;
    std::string err;
};

class subprocess {
public:
    // Starts `args[0]` (a path) with the arguments; `env` holds extra
    // "NAME=value" entries. Throws std::runtime_error when it cannot start.
    explicit subprocess(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    subprocess(const subprocess&) = delete;
    subprocess& operator=(const subprocess&) = delete;
    // Kills and reaps a child still running.
    ~subprocess();

    void sendSignal(int signal);
    // Reads the child's output until it closes both streams, then reaps it;
    // past `timeout` the child is killed and `timed_out` set.
    process_result finish(std::chrono::milliseconds timeout);

private:
    pid_t mPid = -1;
    int mOut = -1;
    int mErr = -1;
};

// start + finish.
process_result RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds timeout,
                          const std::vector<std::string>& env = {});

} // namespace plenar_host_program_testing
