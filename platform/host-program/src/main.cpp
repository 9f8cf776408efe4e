// plenar-host: runs a described pipeline of plenar units on the host
// stand-in and writes what they produce as JSON Lines (docs/plenar-host.md).
// This file only maps each kind of fault to its exit status; the pieces do
// the work.
#include "detection_script.h"
#include "host_description.h"
#include "host_run.h"
#include "line_output.h"
#include "program_options.h"
#include "plenar_host/description_error.h"
#include "tarvolog/log_write.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef PLENAR_VERSION
#define PLENAR_VERSION "unknown"
#endif

namespace {

using namespace plenar_host_program;

int Fail(int code, const std::string& message)
{
    std::cerr << "plenar-host: " << message << '\n';
    return code;
}

// Until the run takes the stop signals on its control thread, one ends the
// program at once: reading the inputs holds nothing that needs undoing, and
// a large description must not keep the program deaf to being stopped.
void StopWhileReading(int)
{
    static constexpr char kMessage[] = "plenar-host: stopped while reading the inputs\n";
    const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)written;
    _exit(kExitOk);
}

void StopAtOnceWhileReading()
{
    struct sigaction action {};
    action.sa_handler = StopWhileReading;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Run(const program_options& options)
{
    host_description description;
    try {
        description = LoadHostDescription(options.description);
    } catch (const plenar_host::description_error& e) {
        return Fail(kExitUsage, e.what());
    } catch (const std::exception& e) {
        // Whatever else reading the description met (memory) is still a
        // fault of that file.
        return Fail(kExitUsage, options.description + ":0: " + e.what());
    }

    LogSetLevel(options.log_level);
    if (!options.log_file.empty()) {
        if (const int error = LogSetFile(options.log_file.c_str()); error != 0)
            return Fail(kExitFailure, "cannot write log file " + options.log_file + ": " + std::strerror(error));
    }

    const std::string script = options.detections.empty() ? description.detections : options.detections;
    if (!script.empty()) {
        try {
            LoadDetectionScript(script);
        } catch (const script_error& e) {
            return Fail(kExitUsage, std::string("detection script: ") + e.what());
        } catch (const std::exception& e) {
            return Fail(kExitUsage, "detection script: " + script + ": " + e.what());
        }
    }
    // Before any thread exists, so that every thread inherits the mask.
    BlockStopSignals();

    std::unique_ptr<line_output> output;
    try {
        output = options.output.empty() ? std::make_unique<line_output>()
                                        : std::make_unique<line_output>(options.output);
    } catch (const std::exception& e) {
        return Fail(kExitFailure, e.what());
    }

    run_settings settings;
    settings.duration = options.duration;
    const run_result result = RunPipeline(description.pipeline, *output, settings);
    if (result.units_left_running) {
        Fail(result.exit_code, result.error);
        std::fflush(nullptr);
        // Ends the process with the stuck unit's code, output and threads
        // as they are: unloading or destroying them could not end well.
        std::_Exit(result.exit_code);
    }
    if (result.exit_code != kExitOk)
        return Fail(result.exit_code, result.error);
    if (!result.warning.empty())
        std::cerr << "plenar-host: warning: " << result.warning << '\n';
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    StopAtOnceWhileReading();
    try {
        program_options options;
        try {
            options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
        } catch (const usage_error& e) {
            std::cerr << "plenar-host: " << e.what() << '\n' << UsageLine() << "\n(see plenar-host --help)\n";
            return kExitUsage;
        }
        if (options.help) {
            std::cout << HelpText();
            return kExitOk;
        }
        if (options.version) {
            std::cout << "plenar-host " << PLENAR_VERSION << '\n';
            return kExitOk;
        }
        return Run(options);
    } catch (const std::exception& e) {
        return Fail(kExitFailure, e.what());
    }
}
