// What a host's media source pays per I420 frame: make a builder, set the
// luma and chroma sizes, request the three plane buffers, build, release the
// frame, destroy the builder. The pixels are not written here (that is the
// host's decoding, whatever the frame kind), so what remains is the frame
// machinery itself, which must cost the same at every size apart from the one
// image allocation: nothing is copied or cleared.
//
// Counters per frame: `news` (global operator new calls in this process,
// image allocations excluded since the library allocates with malloc),
// `new_bytes` (bytes those calls asked for) and `images` (library images
// created). They stay the same across sizes; the time does too, up to the
// allocator's handling of the image block.
#include "tarvo/planar_y_u_v_video_frame_builder_like.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/support/blob/video/video_frame_builder_create.h"

#include "rask/rask_control.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gNews{0};
std::atomic<long> gNewBytes{0};

void* Allocate(std::size_t size)
{
    gNews.fetch_add(1, std::memory_order_relaxed);
    gNewBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

using namespace Tarvo;

// One frame through the whole builder cycle. Returns false (and the bench
// stops) when a step is refused or the frame does not read back the very
// pixels the builder handed out.
bool BuildOneFrame(std::uint16_t width, std::uint16_t height)
{
    blob_builder_like* builder = Support::Internal::CreatePlanarVideoFrameBuilder3(1, "cam-1", "FRAME/I420");
    if (builder == nullptr)
        return false;
    auto* yuv = static_cast<planar_y_u_v_video_frame_builder_like*>(builder->queryLike("planar_y_u_v_video_frame_builder_like"));
    yuv->setupLuma(width, height);
    yuv->setupChroma(static_cast<std::uint16_t>(width / 2), static_cast<std::uint16_t>(height / 2));
    std::uint16_t strideY = 0, strideU = 0, strideV = 0;
    std::uint8_t* y = yuv->allocBufferY(&strideY);
    std::uint8_t* u = yuv->allocBufferU(&strideU);
    std::uint8_t* v = yuv->allocBufferV(&strideV);
    benchmark::DoNotOptimize(u);
    benchmark::DoNotOptimize(v);
    blob_like* frame = builder->build();
    builder->destroy();
    if (frame == nullptr)
        return false;
    auto* luma = static_cast<planar_y_video_frame_reader_like*>(frame->createReader()->queryLike("planar_y_video_frame_reader_like"));
    const bool shared = luma != nullptr && luma->getBufferY() == y;
    frame->release();
    return shared;
}

void BM_I420FrameBuild(benchmark::State& state)
{
    const auto width = static_cast<std::uint16_t>(state.range(0));
    const auto height = static_cast<std::uint16_t>(state.range(1));
    const long newsBefore = gNews.load();
    const long bytesBefore = gNewBytes.load();
    const std::uint64_t imagesBefore = RaskControlImagesCreated();
    for (auto _ : state) {
        if (!BuildOneFrame(width, height)) {
            state.SkipWithError("frame refused or pixels not shared");
            return;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["news"] = static_cast<double>(gNews.load() - newsBefore) / frames;
    state.counters["new_bytes"] = static_cast<double>(gNewBytes.load() - bytesBefore) / frames;
    state.counters["images"] = static_cast<double>(RaskControlImagesCreated() - imagesBefore) / frames;
    state.counters["frame_bytes"] = static_cast<double>(width) * height * 3 / 2;
    if (RaskControlLiveImages() != 0)
        state.SkipWithError("an image was not released");
}

BENCHMARK(BM_I420FrameBuild)
    ->ArgNames({"w", "h"})
    ->Args({320, 240})
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({3840, 2160});

} // namespace

BENCHMARK_MAIN();
