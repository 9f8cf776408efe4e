#include "host_run.h"

#include "analysis_log.h"
#include "event_lines.h"
#include "event_writer.h"
#include "json_line.h"
#include "program_options.h"
#include "unit_report.h"
#include "plenar_host/identity.h"
#include "plenar_host/pipeline.h"
#include "tarvo/anpr_scene_producer_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/set_like.h"
#include "tarvo/status.h"
#include "tarvo/tx_pad_provider_like.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

namespace plenar_host_program {

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// How often the control thread looks at the sources, the units and the
// output while it waits.
constexpr auto kPoll = 50ms;
// After the last frame the units still analyse what they queued; the run
// waits until events have stopped for kQuiet, at most kSettle.
constexpr auto kQuiet = 300ms;
constexpr auto kSettle = 3s;

sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

std::uint64_t NowUs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

struct producers {
    Tarvo::anpr_track_producer_like* tracks = nullptr;
    Tarvo::anpr_scene_producer_like* scenes = nullptr;
};

producers ProducersOf(Tarvo::unit_like* unit)
{
    producers p;
    auto* tx = unit != nullptr ? static_cast<Tarvo::tx_pad_provider_like*>(unit->queryLike("tx_pad_provider_like"))
                               : nullptr;
    Tarvo::set_like* pads = tx != nullptr ? tx->getTxPads() : nullptr;
    if (pads != nullptr) {
        p.tracks = static_cast<Tarvo::anpr_track_producer_like*>(pads->get("anpr_track_producer_like"));
        p.scenes = static_cast<Tarvo::anpr_scene_producer_like*>(pads->get("anpr_scene_producer_like"));
    }
    return p;
}

bool FeedsAnotherUnit(const plenar_host::pipeline_description& d, const std::string& name)
{
    for (const auto& link : d.links) {
        if (link.from == name)
            return true;
    }
    return false;
}

// The units whose events are written (see host_run.h).
std::vector<std::string> OutputUnits(const plenar_host::pipeline& p)
{
    const plenar_host::pipeline_description& d = p.description();
    if (!d.outputs.empty())
        return d.outputs;
    std::vector<std::string> names;
    for (const auto& unit : d.units) {
        const producers made = ProducersOf(p.unit(unit.name));
        if ((made.tracks != nullptr || made.scenes != nullptr) && !FeedsAnotherUnit(d, unit.name))
            names.push_back(unit.name);
    }
    return names;
}

void Subscribe(const plenar_host::pipeline& p, line_output& output, event_counts& counts,
               std::vector<std::unique_ptr<event_writer>>& writers)
{
    for (const std::string& name : OutputUnits(p)) {
        const producers made = ProducersOf(p.unit(name));
        if (made.tracks == nullptr && made.scenes == nullptr)
            throw plenar_host::pipeline_error("unit \"" + name + "\" produces neither tracks nor scenes");
        writers.push_back(std::make_unique<event_writer>(name, output, counts));
        if (made.tracks != nullptr)
            made.tracks->setupAnprTrackProducer(writers.back().get());
        if (made.scenes != nullptr)
            made.scenes->setupAnprSceneProducer(writers.back().get());
    }
}

// The name of the first unit that reported a failure, with the status.
std::optional<std::string> FailedUnit(plenar_host::pipeline& p)
{
    for (const plenar_host::unit_notice& n : p.units().notices()) {
        if (n.kind != plenar_host::unit_notice_kind::failed)
            continue;
        for (const auto& unit : p.description().units) {
            if (plenar_host::Identity(p.unit(unit.name)) == n.unit)
                return "unit \"" + unit.name + "\" failed with " + Tarvo::StatusName(n.status);
        }
        return std::string("a unit failed with ") + Tarvo::StatusName(n.status);
    }
    return std::nullopt;
}

// A source has sent its whole frame count. Every source gets the
// description's one set of source options, so the sources of several units
// end within a frame or two of each other (the settle after it collects the
// rest); waiting for all of them instead would race with a unit that
// replaces a source that hung up.
bool SourcesEnded(const plenar_host::media_counters& c)
{
    return c.ended > 0;
}

// Gives a first stop signal back its default action: a second one ends
// the program even when stopping hangs.
void RestoreStopSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

struct wait_outcome {
    std::string ended_by;
    std::string error; // set for the endings that fail the run
};

// Waits for the events of the frames the units still hold. A unit whose
// source hung up starts a new one, whose frames would keep the events
// coming: once a new source exists, the old stream is done after kQuiet.
void Settle(plenar_host::pipeline& p, const event_counts& counts)
{
    const auto startedAt = steady::now();
    const auto deadline = startedAt + kSettle;
    const std::uint64_t sources = p.media().counters().created;
    while (steady::now() < deadline) {
        const std::int64_t ticks = counts.last_event.load(std::memory_order_relaxed);
        const steady::time_point last = std::max(steady::time_point(steady::duration(ticks)), startedAt);
        if (steady::now() - last >= kQuiet)
            return;
        if (p.media().counters().created > sources && steady::now() - startedAt >= kQuiet)
            return;
        std::this_thread::sleep_for(kPoll);
    }
}

wait_outcome Wait(plenar_host::pipeline& p, const line_output& output, const event_counts& counts,
                  const run_settings& settings)
{
    const sigset_t signals = StopSignals();
    const bool bounded = settings.duration.has_value();
    const auto deadline = steady::now() + settings.duration.value_or(std::chrono::milliseconds::zero());
    for (;;) {
        if (SourcesEnded(p.media().counters())) {
            Settle(p, counts);
            return {"end-of-stream", {}};
        }
        if (auto failed = FailedUnit(p))
            return {"unit-failure", *failed};
        if (output.failed())
            return {"output-failure", output.error()};
        if (bounded && steady::now() >= deadline)
            return {"duration", {}};
        const timespec poll{0, std::chrono::duration_cast<std::chrono::nanoseconds>(kPoll).count()};
        if (sigtimedwait(&signals, nullptr, &poll) > 0) {
            RestoreStopSignals();
            return {"signal", {}};
        }
    }
}

void WriteSummary(line_output& output, const run_result& result, const std::string& endedBy,
                  const plenar_host::media_counters& media, const std::vector<unit_report>& units,
                  const event_counts& counts, std::uint64_t statsLines, steady::duration took)
{
    const std::uint64_t now = NowUs();
    json_line line;
    line.field("type", "summary").field("ts", now).field("time", IsoTime(now));
    line.field("ok", result.exit_code == kExitOk).field("ended_by", endedBy);
    if (!result.error.empty())
        line.field("error", result.error);
    if (!result.warning.empty())
        line.field("warning", result.warning);
    line.field("frames", media.delivered)
        .field("scenes", counts.scenes.load())
        .field("tracks", counts.tracks.load())
        .field("final_tracks", counts.final_tracks.load())
        .field("stats", statsLines);
    WriteUnitReports(line, units);
    line.key("duration_s").real(std::chrono::duration<double>(took).count(), 6);
    output.write(line.finish());
}

// What the units and the collector write through during a run.
struct run_state {
    event_counts counts;
    std::atomic<std::uint64_t> stats_lines{0};
    std::vector<std::unique_ptr<event_writer>> writers;
    analysis_log analyses; // from before the units exist until the run ends
};

} // namespace

void BlockStopSignals()
{
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

run_result RunPipeline(const plenar_host::pipeline_description& description, line_output& output,
                       const run_settings& settings)
{
    const auto startedAt = steady::now();
    run_result result;
    std::string endedBy = "error";
    plenar_host::media_counters media;
    std::vector<plenar_host::media_channel_report> channels;
    // Made before the pipeline: the units emit into them until they are
    // destroyed with it.
    auto state = std::make_unique<run_state>();
    {
        plenar_host::pipeline p(description, settings.notice_timeout);
        try {
            p.build();
            Subscribe(p, output, state->counts, state->writers);
            // Runs on the collector's thread (or in the final collection);
            // nothing may be thrown back into the unit that pushes.
            run_state* s = state.get();
            p.stats().setLineSink([s, &output](const std::string& text) {
                try {
                    if (output.write(StatsLine(text, NowUs())))
                        s->stats_lines.fetch_add(1, std::memory_order_relaxed);
                } catch (...) {
                }
            });
            p.start();
            wait_outcome outcome = Wait(p, output, state->counts, settings);
            endedBy = outcome.ended_by;
            if (!outcome.error.empty()) {
                result.exit_code = kExitFailure;
                result.error = outcome.error;
            }
            p.stop();
        } catch (const std::exception& e) {
            // The first fault is the cause; a failed stop after it follows.
            result.exit_code = kExitFailure;
            if (result.error.empty())
                result.error = e.what();
            else
                result.error += std::string("; then ") + e.what();
        }
        p.teardown();
        media = p.media().counters();
        channels = p.media().channels();
        result.units_left_running = !p.stuck().empty();
    }
    // Field by field: whether units were left running still holds.
    if (result.exit_code == kExitOk && output.failed()) {
        result.exit_code = kExitFailure;
        result.error = output.error();
    }
    const std::vector<unit_report> units = UnitReports(description, channels, state->analyses.byThread());
    report_verdict verdict = Judge(units);
    // A run that failed already keeps its first cause.
    if (result.exit_code == kExitOk && !verdict.error.empty()) {
        result.exit_code = kExitFailure;
        result.error = std::move(verdict.error);
    }
    result.warning = std::move(verdict.warning);
    WriteSummary(output, result, endedBy, media, units, state->counts, state->stats_lines.load(),
                 steady::now() - startedAt);
    // A unit that did not stop may still emit into the writers (and through
    // them into the output): they are left to the end of the process.
    if (result.units_left_running)
        (void)state.release();
    return result;
}

} // namespace plenar_host_program
