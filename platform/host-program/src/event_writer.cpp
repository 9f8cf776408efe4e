/*
 * Implements the event consumer. Face queries resolve through a static name table. Each non-null
 * track or scene list becomes one line that is written and counted only once the write succeeds,
 * and the event time is stamped for the run's settle wait.
 */
#include "event_writer.h"

#include "event_lines.h"
#include "tarvo/support/query_faces.h"

namespace plenar_host_program {

namespace {

using Tarvo::Support::face_entry;
using Tarvo::Support::face_of;

// "like" resolves to the track consumer face, the first base class.
constexpr face_entry<event_writer> kWriterFaces[] = {
    {"track_consumer_like", &face_of<event_writer, Tarvo::track_consumer_like>},
    {"scene_consumer_like", &face_of<event_writer, Tarvo::scene_consumer_like>},
    {"like", &face_of<event_writer, Tarvo::track_consumer_like>},
};

} // namespace

event_writer::event_writer(std::string unit, line_output& output, event_counts& counts)
    : mUnit(std::move(unit)), mOutput(output), mCounts(counts)
{
}

const void* event_writer::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kWriterFaces);
}

void* event_writer::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kWriterFaces);
}

void event_writer::stamp()
{
    // Relaxed ordering is enough here: the value is only a time stamp that is compared against
    // elapsed time.
    mCounts.last_event.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

// A failed write is recorded by the output and ends the run from the control
// thread; the producer is never told (nothing may be thrown into it).
void event_writer::onTrack(Tarvo::blob_like* list)
{
    if (list == nullptr)
        return;
    try {
        bool final = false;
        // A refused write returns before counting, so the counts and last_event reflect only lines
        // the output accepted.
        if (!mOutput.write(TrackLine(mUnit, list, &final)))
            return;
        mCounts.tracks.fetch_add(1, std::memory_order_relaxed);
        if (final)
            mCounts.final_tracks.fetch_add(1, std::memory_order_relaxed);
        stamp();
    } catch (...) {
    }
}

void event_writer::onScene(Tarvo::blob_like* list)
{
    if (list == nullptr)
        return;
    try {
        if (!mOutput.write(SceneLine(mUnit, list)))
            return;
        mCounts.scenes.fetch_add(1, std::memory_order_relaxed);
        stamp();
    } catch (...) {
    }
}

} // namespace plenar_host_program
