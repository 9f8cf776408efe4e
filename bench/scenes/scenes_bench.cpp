// Rendering and encoding frames of a scene at 1280x720 and 1920x1080: one
// iteration is one frame, so the rate shows how long a clip takes (a 10 s
// clip at 25 fps is 250 frames).
#include "scene_renderer.h"
#include "video_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace plenar_scenes;

scene_options Options(const benchmark::State& state)
{
    scene_options o;
    o.width = static_cast<int>(state.range(0));
    o.height = static_cast<int>(state.range(1));
    o.duration = 3600; // frames never run out
    o.seed = 3;
    return o;
}

void BM_RenderFrame(benchmark::State& state)
{
    const scene_options o = Options(state);
    const scene_plan plan = PlanScene(o);
    scene_renderer renderer(o, plan);
    // The frame is allocated once, outside the loop, so the timed loop measures rendering and not
    // allocation.
    cv::Mat frame(o.height, o.width, CV_8UC3);
    // The index advances every iteration, so successive frames of the scene are rendered rather
    // than one frame repeated.
    int index = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(index++, frame));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_RenderAndEncodeFrame(benchmark::State& state)
{
    const scene_options o = Options(state);
    const scene_plan plan = PlanScene(o);
    scene_renderer renderer(o, plan);
    cv::Mat frame(o.height, o.width, CV_8UC3);
    // The process id in the directory name keeps two benchmark runs from writing the same files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("scenes_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        video_file mp4((dir / "scene.mp4").string(), Mp4Codecs(), o.width, o.height, o.fps);
        video_file avi((dir / "scene.avi").string(), AviCodecs(), o.width, o.height, o.fps);
        int index = 0;
        for (auto _ : state) {
            renderer.render(index++, frame);
            mp4.write(frame);
            avi.write(frame);
        }
        // Code after the loop is not timed, so flushing the encoders adds nothing to the per-frame
        // time.
        mp4.finish();
        avi.finish();
    }
    std::filesystem::remove_all(dir);
    // One item per iteration makes the reported items per second a frame rate.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderAndEncodeFrame)->Args({1280, 720})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
