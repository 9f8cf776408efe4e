// Costs of the blob operations on every event's path: making the list an
// ANPR event travels in, a consumer finding its track and frame in it, and
// passing a blob on (one retain/release pair). Each benchmark reports its
// heap allocations per operation, counted by the global operator new below.
#include "tarvo/speedcam_track_like.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gAllocations{0};

void* _T_allocate(std::size_t size) noexcept
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

// Out of line, so the compiler does not pair an inlined free() with the
// operator new it sees at the call site and warn about a mismatch that the
// replacement functions below make deliberate.
[[gnu::noinline]] void _T_free(void* p) noexcept
{
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = _T_allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return _T_allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return _T_allocate(size);
}
void operator delete(void* p) noexcept
{
    _T_free(p);
}
void operator delete[](void* p) noexcept
{
    _T_free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    _T_free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    _T_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    _T_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    _T_free(p);
}

namespace {

using Tarvo::Support::blob_ptr;
using Tarvo::Support::destroyable_ptr;

// A small blob of the given format (the speed-camera kind takes any format).
blob_ptr _T_make_blob(const char* format)
{
    destroyable_ptr<Tarvo::destroyable_like> factory(Tarvo::Support::BlobCreateSpeedcamTrackFactory());
    auto* tracks = static_cast<Tarvo::speedcam_track_factory_like*>(factory->queryLike("speedcam_track_factory_like"));
    destroyable_ptr<Tarvo::blob_builder_like> builder(tracks->createSpeedcamTrackBuilder(1, "cam-1", format));
    return blob_ptr::adopt(builder->build());
}

struct event_items {
    blob_ptr frame = _T_make_blob("FRAME/I420");
    blob_ptr track = _T_make_blob("ANPR/TRACK");
    blob_ptr result = _T_make_blob("MMR/TRACK");
};

// Reports allocations per iteration since `start`.
void _T_report_allocations(benchmark::State& state, long start)
{
    const long allocations = gAllocations.load(std::memory_order_relaxed) - start;
    state.counters["allocs_per_op"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_BlobListCreateThreeItems(benchmark::State& state)
{
    event_items items;
    const long start = gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        Tarvo::blob_like* list =
            Tarvo::Support::BlobListCreate(42, items.track.get(), items.frame.get(), items.result.get());
        benchmark::DoNotOptimize(list);
        list->release();
    }
    _T_report_allocations(state, start);
}
BENCHMARK(BM_BlobListCreateThreeItems);

void BM_BlobListFindLastTrackAndFrame(benchmark::State& state)
{
    event_items items;
    blob_ptr list = blob_ptr::adopt(
        Tarvo::Support::BlobListCreate(42, items.frame.get(), items.track.get(), items.result.get()));
    const long start = gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        Tarvo::blob_like* track = nullptr;
        Tarvo::blob_like* frame = nullptr;
        const bool found =
            Tarvo::Support::BlobListFindLast(list.get(), "ANPR/TRACK", &track, "FRAME", &frame, nullptr, nullptr,
                                             nullptr, nullptr);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(track);
        benchmark::DoNotOptimize(frame);
    }
    _T_report_allocations(state, start);
}
BENCHMARK(BM_BlobListFindLastTrackAndFrame);

void BM_BlobRetainRelease(benchmark::State& state)
{
    blob_ptr blob = _T_make_blob("FRAME/I420");
    Tarvo::blob_like* raw = blob.get();
    const long start = gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        raw->retain();
        raw->release();
        benchmark::ClobberMemory();
    }
    _T_report_allocations(state, start);
}
BENCHMARK(BM_BlobRetainRelease);

} // namespace

BENCHMARK_MAIN();
