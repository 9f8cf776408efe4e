// plenar-scenes: renders a synthetic traffic scene with its ground truth
// and detection script (docs/plenar-scenes.md). This file only maps faults
// to exit codes; the pieces do the work.
#include "scene_options.h"
#include "scene_run.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#ifndef PLENAR_VERSION
#define PLENAR_VERSION "unknown"
#endif

int main(int argc, char** argv)
{
    using namespace plenar_scenes;
    try {
        const scene_options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << HelpText();
            return kExitOk;
        }
        if (options.version) {
            std::cout << "plenar-scenes " << PLENAR_VERSION << '\n';
            return kExitOk;
        }
        const run_summary summary = RunScene(options);
        std::printf("plenar-scenes: %d frames, %d vehicles, scene.mp4 in %s, %.1f s\n", summary.frames,
                    summary.vehicles, summary.mp4_codec.c_str(), summary.seconds);
        return kExitOk;
    } catch (const usage_error& e) {
        std::cerr << "plenar-scenes: " << e.what() << " (see --help)\n";
        return kExitUsage;
    } catch (const run_error& e) {
        std::cerr << "plenar-scenes: " << e.what() << '\n';
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << "plenar-scenes: " << e.what() << '\n';
        return kExitFailure;
    }
}
