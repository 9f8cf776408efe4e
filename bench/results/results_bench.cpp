// The plate engine adapter's own cost per analysed frame. A unit analyses
// every frame on its worker thread, so what the adapter adds around the
// recogniser must stay a small part of one frame period (40 ms at 25
// frames/s) even with several plates in view.
//
// Each iteration analyses one 640 x 360 frame with the adapter, and hands
// the same frame to a second recogniser of the same settings that has no-op
// tracking callbacks and no user data: the stand-in's own detection,
// tracking and ensemble building. The reported time is the whole analysis
// call; the counter "adapter_us" is the adapter's share (the whole call less
// the stand-in's work, "recogniser_us"): its user data, its tracking
// callbacks, the ensemble walk (result fetches included), scene items, track
// reports and kept frames. Every
// 200 frames (8 s) both recognisers are flushed (counted: the final reports
// belong to the adapter's work) and made anew, so tracks keep a realistic
// length. Run with TARVO_DIST_HOME naming an installation root; the staged
// root of the build is used when it is unset.
#include "tarvo/support/anpr_unit/engine/engine.h"
#include "tarvo/support/anpr_unit/engine/engine_create.h"

#include "rask/kov.h"
#include "rask/rask_control.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/rask_image_reader_like.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/video_frame_factory_like.h"
#include "tarvolog/log_write.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Tarvo::Support::blob_ptr;
using Tarvo::Support::destroyable_ptr;
using Tarvo::Support::AnprUnit::engine;
using Tarvo::Support::AnprUnit::engine_conf;
using Tarvo::Support::AnprUnit::engine_like;
using Tarvo::Support::AnprUnit::engine_scenes;
using clock_type = std::chrono::steady_clock;

constexpr std::uint16_t kWidth = 640;
constexpr std::uint16_t kHeight = 360;
constexpr std::uint64_t kT0 = 1000000;
constexpr std::uint64_t kPeriod = 40000;
constexpr std::uint64_t kCycle = 200; // frames between flushes

engine_conf _T_conf()
{
    engine_conf conf;
    conf.lost_tout = 1000000;
    conf.templates = "de";
    conf.width_res_w = kWidth;
    conf.width_res_h = kHeight;
    conf.mask.res_w = kWidth;
    conf.mask.res_h = kHeight;
    conf.size_min = 3;
    conf.scene_event = true;
    conf.track_event = true;
    return conf;
}

// `plates` vehicles on lanes of their own, crossing slowly during the whole
// cycle: all of them are in view in every frame.
bool _T_script(int plates)
{
    RaskControlScriptClear();
    for (int lane = 0; lane < plates; ++lane) {
        const std::string text = "LANE " + std::to_string(lane + 1);
        rask_script_vehicle v{};
        v.text = text.c_str();
        v.from_ts = kT0;
        v.start[0] = 60;
        v.start[1] = 20 + lane * 42;
        v.end[0] = 580;
        v.end[1] = 20 + lane * 42;
        v.duration = kCycle * kPeriod;
        v.width[0] = 44;
        v.width[1] = 64;
        v.confidence = 0.99f;
        v.template_code = RaskControlTemplateCode("de");
        if (RaskControlScriptAddVehicle(&v, nullptr) != 0)
            return false;
    }
    return true;
}

blob_ptr _T_frame(Tarvo::video_frame_factory_like& factory, std::uint64_t ts)
{
    destroyable_ptr<Tarvo::blob_builder_like> builder(factory.createPlanarVideoFrameBuilder(ts, "cam", "FRAME/GREY"));
    auto* luma = static_cast<Tarvo::planar_y_video_frame_builder_like*>(
        builder->queryLike("planar_y_video_frame_builder_like"));
    luma->setupLuma(kWidth, kHeight);
    std::uint16_t stride = 0;
    std::uint8_t* pixels = luma->allocBufferY(&stride);
    std::memset(pixels, 128, std::size_t{stride} * kHeight);
    return blob_ptr::adopt(builder->build());
}

std::int64_t _T_noop_result(rask_result_info*, void*, obel_error*)
{
    return 0;
}

std::int64_t _T_noop_pair(rask_result_info*, rask_result_info*, void*, obel_error*)
{
    return 0;
}

// A recogniser like the adapter's, but whose callbacks do nothing and which
// gets no user data: what remains is the stand-in's own work.
class bare_recogniser {
public:
    bool open()
    {
        mOwner = Tarvo::Support::AnprUnit::Engine__Create(_T_conf(), kWidth, kHeight);
        if (!mOwner)
            return false;
        mHandle = dynamic_cast<const engine&>(*mOwner).getHandle();
        const std::pair<std::uint32_t, std::uint64_t> callbacks[] = {
            {DYNAMIC_RINIT_CALLBACK, reinterpret_cast<std::uintptr_t>(&_T_noop_result)},
            {DYNAMIC_RFINI_CALLBACK, reinterpret_cast<std::uintptr_t>(&_T_noop_result)},
            {DYNAMIC_SUPERPOSITION_CALLBACK, reinterpret_cast<std::uintptr_t>(&_T_noop_pair)},
            {DYNAMIC_BESTFRAME_CALLBACK, reinterpret_cast<std::uintptr_t>(&_T_noop_pair)},
        };
        for (const auto& [id, value] : callbacks) {
            const auto set = lookup<RaskprincSetparam_fn>(mHandle, RASKPRINC_IFACE, RASKPRINC_M_SETPARAM);
            if (set == nullptr || set(&mBinding, &mError, id, value) < 0)
                return false;
        }
        const auto apply = lookup<RaskprincApplyparam_fn>(mHandle, RASKPRINC_IFACE, RASKPRINC_M_APPLYPARAM);
        return apply != nullptr && apply(&mBinding, &mError) >= 0;
    }

    void process(Tarvo::blob_like* frame, std::uint32_t frame_no)
    {
        destroyable_ptr<Tarvo::blob_reader_like> reader(frame->createReader());
        auto* images =
            static_cast<const Tarvo::rask_image_reader_like*>(reader->queryLike("rask_image_reader_like"));
        rask_frame_rec record{};
        record.frame_no = frame_no;
        record.ts = frame->getTs();
        obel_object_s* ensemble = nullptr;
        const auto op = lookup<RaskprincProcess_fn>(mHandle, RASKPRINC_IFACE, RASKPRINC_M_PROCESS);
        op(&mBinding, &mError, images->getRaskImage(), 0, 0, nullptr, 0, &ensemble, &record);
        release(ensemble);
    }

    void flush()
    {
        obel_object_s* ensemble = nullptr;
        const auto op = lookup<RaskprincFlush_fn>(mHandle, RASKPRINC_IFACE, RASKPRINC_M_FLUSH);
        op(&mBinding, &mError, 0, &ensemble);
        release(ensemble);
    }

private:
    template <class Fn>
    Fn lookup(obel_object_s* object, std::uint16_t iface, std::uint16_t method)
    {
        const obel_opdesc desc = OBEL_OPDESC(iface, method);
        const obel_opstub* stub = ObelLookupoporstub(object, &desc, &mBinding);
        return stub != nullptr ? reinterpret_cast<Fn>(stub->op) : nullptr;
    }

    void release(obel_object_s* object)
    {
        if (object == nullptr)
            return;
        obel_binding binding{};
        const obel_opdesc desc = OBEL_OPDESC(OBEL_IFACE_OBJECT, OBEL_M_RELEASE);
        const obel_opstub* stub = ObelLookupoporstub(object, &desc, &binding);
        reinterpret_cast<ObelRelease_fn>(stub->op)(&binding, nullptr, 0);
    }

    std::unique_ptr<engine_like> mOwner;
    obel_object_s* mHandle = nullptr;
    obel_binding mBinding{};
    char mText[OBEL_ERROR_TEXT_SIZE] = "";
    obel_error mError{0, 0, OBEL_ERROR_TEXT_SIZE, mText};
};

double _T_seconds(clock_type::time_point from, clock_type::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_AdapterPerFrame(benchmark::State& state)
{
    const int plates = static_cast<int>(state.range(0));
    if (!_T_script(plates)) {
        state.SkipWithError("the detection script was refused");
        return;
    }
    destroyable_ptr<Tarvo::destroyable_like> owner(Tarvo::Support::BlobCreateVideoFrameFactory());
    auto* factory = static_cast<Tarvo::video_frame_factory_like*>(owner->queryLike("video_frame_factory_like"));

    std::unique_ptr<engine_like> adapter;
    std::unique_ptr<bare_recogniser> bare;
    std::uint64_t k = kCycle;
    double withRecogniser = 0;
    double recogniserAlone = 0;
    std::int64_t items = 0;
    for (auto _ : state) {
        if (k == kCycle) {
            adapter = Tarvo::Support::AnprUnit::Engine__Create(_T_conf(), kWidth, kHeight);
            bare = std::make_unique<bare_recogniser>();
            if (!adapter || !bare->open()) {
                state.SkipWithError("Engine__Create failed (is TARVO_DIST_HOME an installation root?)");
                break;
            }
            k = 0;
        }
        const blob_ptr frame = _T_frame(*factory, kT0 + k * kPeriod);
        const bool last = k + 1 == kCycle;

        const auto a0 = clock_type::now();
        const Tarvo::Support::AnprUnit::frame_view view = Tarvo::Support::AnprUnit::OpenFrame(frame.get());
        Tarvo::Support::AnprUnit::engine_results found = adapter->analyze(view);
        if (last) {
            Tarvo::Support::AnprUnit::engine_results flushed = adapter->flush(view);
            found.scenes.merge(flushed.scenes);
            found.tracks.splice(found.tracks.end(), flushed.tracks);
        }
        engine_scenes& scenes = found.scenes;
        const auto a1 = clock_type::now();
        bare->process(frame.get(), static_cast<std::uint32_t>(k));
        if (last)
            bare->flush();
        const auto b1 = clock_type::now();

        for (const auto& entry : scenes)
            items += static_cast<std::int64_t>(entry.second.items.size());
        const double full = _T_seconds(a0, a1);
        const double alone = _T_seconds(a1, b1);
        withRecogniser += full;
        recogniserAlone += alone;
        state.SetIterationTime(full);
        ++k;
    }
    adapter.reset();
    bare.reset();
    RaskControlScriptClear();
    state.counters["adapter_us"] =
        benchmark::Counter((withRecogniser - recogniserAlone) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["recogniser_us"] = benchmark::Counter(recogniserAlone * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["scene_items"] = benchmark::Counter(static_cast<double>(items), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AdapterPerFrame)->Arg(0)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("TARVO_DIST_HOME", PLENAR_STAGE_DIR, 0);
    // Only errors reach the terminal; trace lines are filtered before they
    // are formatted, as in a deployment at the default level.
    LogSetLevel(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
