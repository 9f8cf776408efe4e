// The plate engine is rebuilt on the unit's worker thread whenever the
// configuration or the frame size changes, between two frames; creating it,
// and its mask raster in particular, must stay well under one frame period
// (40 ms at 25 frames/s). Run with TARVO_DIST_HOME naming an installation
// root; the staged root of the build is used when it is unset.
#include "tarvo/support/anpr_unit/engine/engine_create.h"
#include "tarvo/support/anpr_unit/mask/mask_create.h"

#include "tarvolog/log_write.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using Tarvo::Support::AnprUnit::engine_conf;
using Tarvo::Support::AnprUnit::mask_conf;

// A realistic area: a road-wide include quadrangle with two excluded
// islands, given at a quarter of the frame resolution.
mask_conf _T_road_mask()
{
    mask_conf mask;
    mask.res_w = 480;
    mask.res_h = 270;
    mask.include_mask = {{20, 60}, {460, 60}, {479, 269}, {0, 269}};
    mask.exclude_mask = {{{200, 100}, {280, 100}, {280, 160}, {200, 160}},
                         {{0, 200}, {60, 200}, {40, 269}, {0, 269}}};
    return mask;
}

engine_conf _T_engine_conf()
{
    engine_conf conf;
    conf.lost_tout = 3000000;
    conf.mask = _T_road_mask();
    conf.templates = "ru";
    conf.width_res_w = 1280;
    conf.width_res_h = 720;
    conf.scene_event = true;
    conf.track_event = true;
    return conf;
}

void BM_MaskRaster1080p(benchmark::State& state)
{
    const mask_conf mask = _T_road_mask();
    for (auto _ : state) {
        auto m = Tarvo::Support::AnprUnit::Mask__Create(mask, 1920, 1080);
        benchmark::DoNotOptimize(m.get());
    }
}
BENCHMARK(BM_MaskRaster1080p)->Unit(benchmark::kMillisecond);

void BM_EngineCreate1080p(benchmark::State& state)
{
    const engine_conf conf = _T_engine_conf();
    for (auto _ : state) {
        auto engine = Tarvo::Support::AnprUnit::Engine__Create(conf, 1920, 1080);
        if (!engine) {
            state.SkipWithError("Engine__Create failed (is TARVO_DIST_HOME an installation root?)");
            break;
        }
        benchmark::DoNotOptimize(engine.get());
    }
}
BENCHMARK(BM_EngineCreate1080p)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("TARVO_DIST_HOME", PLENAR_STAGE_DIR, 0);
    // Only errors reach the terminal: a creation writes a few notice lines,
    // and printing them would be measured instead of the creation.
    LogSetLevel(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
