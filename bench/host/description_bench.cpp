// What reading a pipeline description costs as it grows: a description with
// n alarms (each on its own line, as a generated file has them), and one
// with n units chained by n - 1 links, read by the host library and by the
// program's reader (which first takes out "detections"). Every element's
// line number is found, so these show that finding them costs no more than
// the reading itself: the time per element stays flat from thousands to
// hundreds of thousands (the complexity fit reports O(N)).
#include "host_description.h"
#include "plenar_host/pipeline_description.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Alarms(std::int64_t n)
{
    std::string text = "{\n\"detections\": \"plates.jsonl\",\n"
                       "\"units\": [{\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\"}],\n"
                       "\"alarms\": [\n";
    for (std::int64_t i = 0; i < n; ++i)
        text += std::string(i == 0 ? "" : ",\n") + "  {\"text\": \"gate-" + std::to_string(i) +
                "\", \"at_ms\": " + std::to_string(i % 100000) + "}";
    return text + "\n]\n}\n";
}

std::string Chain(std::int64_t n)
{
    std::string text = "{\n\"units\": [\n";
    for (std::int64_t i = 0; i < n; ++i)
        text += std::string(i == 0 ? "" : ",\n") + "  {\"name\": \"u" + std::to_string(i) +
                "\", \"bundle\": \"b\", \"type\": \"t\"}";
    text += "\n],\n\"links\": [\n";
    for (std::int64_t i = 1; i < n; ++i)
        text += std::string(i == 1 ? "" : ",\n") + "  {\"from\": \"u" + std::to_string(i - 1) + "\", \"to\": \"u" +
                std::to_string(i) + "\"}";
    return text + "\n]\n}\n";
}

void Finish(benchmark::State& state, std::size_t bytes)
{
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_PipelineAlarms(benchmark::State& state)
{
    // The library knows no "detections": blanked, as the program does.
    std::string text = Alarms(state.range(0));
    const std::string detections = "\"detections\": \"plates.jsonl\",";
    text.replace(text.find(detections), detections.size(), std::string(detections.size(), ' '));
    for (auto _ : state)
        benchmark::DoNotOptimize(plenar_host::ParsePipeline(text, "alarms.json").alarms.back().line);
    Finish(state, text.size());
}

void BM_ProgramAlarms(benchmark::State& state)
{
    const std::string text = Alarms(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            plenar_host_program::ParseHostDescription(text, "alarms.json", "").pipeline.alarms.back().line);
    Finish(state, text.size());
}

void BM_PipelineUnitsAndLinks(benchmark::State& state)
{
    const std::string text = Chain(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(plenar_host::ParsePipeline(text, "chain.json").links.back().line);
    Finish(state, text.size());
}

} // namespace

BENCHMARK(BM_PipelineAlarms)->RangeMultiplier(4)->Range(5000, 320000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ProgramAlarms)->RangeMultiplier(4)->Range(5000, 320000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PipelineUnitsAndLinks)->RangeMultiplier(4)->Range(5000, 320000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
