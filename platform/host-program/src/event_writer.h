// The program's consumer of one output unit's events: subscribed to the
// unit's track and scene producers, it turns each event into one JSON line
// (event_lines.h) and hands it to the run's line_output, and counts what it
// wrote. Nothing is kept, so a run of any length needs no more memory.
//
// Events arrive on the producer's worker thread, the counters are read by
// the control thread: they are atomics. No exception leaves onTrack or
// onScene. The writer must outlive every producer it subscribed to (there is
// no unsubscribe): the run creates it before the pipeline and ends it after.
#pragma once

#include "line_output.h"
#include "tarvo/scene_consumer_like.h"
#include "tarvo/track_consumer_like.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace plenar_host_program {

// Lines written, summed over every writer of a run.
struct event_counts {
    std::atomic<std::uint64_t> scenes{0};
    std::atomic<std::uint64_t> tracks{0};
    std::atomic<std::uint64_t> final_tracks{0};
    // steady_clock ticks of the latest event, 0 before the first.
    std::atomic<std::int64_t> last_event{0};
};

class event_writer final : public Tarvo::track_consumer_like, public Tarvo::scene_consumer_like {
public:
    event_writer(std::string unit, line_output& output, event_counts& counts);
    event_writer(const event_writer&) = delete;
    event_writer& operator=(const event_writer&) = delete;
    ~event_writer() = default;

    // "track_consumer_like" (also "like") and "scene_consumer_like".
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void onTrack(Tarvo::blob_like* list) override;
    void onScene(Tarvo::blob_like* list) override;

    const std::string& unit() const noexcept { return mUnit; }

private:
    void stamp();

    const std::string mUnit;
    line_output& mOutput;
    event_counts& mCounts;
};

} // namespace plenar_host_program
