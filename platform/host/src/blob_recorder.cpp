/*
 * Records each track or scene blob it is given as an entry holding a kind, a timestamp and, when
 * built to keep them, a held reference. Other threads can count, wait for, list and clear those
 * entries. onTrack and onScene both funnel into record, which appends under mMutex, wakes waiters
 * on mChanged and then calls the optional event callback. Every reader takes the same mutex, and
 * countOf relies on its caller already holding it.
 */
#include "plenar_host/blob_recorder.h"

#include "tarvo/support/query_faces.h"

namespace plenar_host {

namespace {

// Both consumer faces are answered, and the plain "like" name resolves to the track consumer face.
constexpr Tarvo::Support::face_entry<blob_recorder> kRecorderFaces[] = {
    {"track_consumer_like", &Tarvo::Support::face_of<blob_recorder, Tarvo::track_consumer_like>},
    {"scene_consumer_like", &Tarvo::Support::face_of<blob_recorder, Tarvo::scene_consumer_like>},
    {"like", &Tarvo::Support::face_of<blob_recorder, Tarvo::track_consumer_like>},
};

} // namespace

blob_recorder::blob_recorder(bool keep, callback onEvent) : mKeep(keep), mOnEvent(std::move(onEvent)) {}

const void* blob_recorder::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kRecorderFaces);
}

void* blob_recorder::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kRecorderFaces);
}

void blob_recorder::onTrack(Tarvo::blob_like* track)
{
    record(event_kind::track, track);
}

void blob_recorder::onScene(Tarvo::blob_like* scene)
{
    record(event_kind::scene, scene);
}

void blob_recorder::record(event_kind kind, Tarvo::blob_like* blob)
{
    // A null blob records nothing, so counts and waiters only ever see real blobs.
    if (blob == nullptr)
        return;
    // Consumers must not throw into the producer.
    try {
        {
            Tarvo::Support::mutex_lock lock(mMutex);
            // The timestamp is stored for every entry, but a reference is taken only when mKeep is
            // set; otherwise the entry holds an empty blob_ptr.
            mEntries.push_back({kind, blob->getTs(), mKeep ? Tarvo::Support::blob_ptr(blob) : Tarvo::Support::blob_ptr()});
        }
        // Waiters are woken after the lock is dropped, and the callback below also runs with no
        // lock held.
        mChanged.notify_all();
        if (mOnEvent)
            mOnEvent(kind, blob);
    } catch (...) {
    }
}

// The caller must hold mMutex; count, waitCount and the other readers all call this under their
// lock.
std::size_t blob_recorder::countOf(event_kind kind) const
{
    std::size_t n = 0;
    for (const entry& e : mEntries)
        n += e.kind == kind ? 1 : 0;
    return n;
}

std::size_t blob_recorder::count(event_kind kind) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return countOf(kind);
}

bool blob_recorder::waitCount(event_kind kind, std::size_t n, std::chrono::milliseconds timeout) const
{
    // The deadline is fixed before locking, so spurious wakeups do not extend the wait. A zero
    // timeout just checks the current count once.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Tarvo::Support::mutex_lock lock(mMutex);
    while (countOf(kind) < n) {
        // On timeout the count is checked once more, since an entry may have arrived just as the
        // wait expired.
        if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            return countOf(kind) >= n;
    }
    return true;
}

std::vector<Tarvo::Support::blob_ptr> blob_recorder::blobs(event_kind kind) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    std::vector<Tarvo::Support::blob_ptr> kept;
    for (const entry& e : mEntries) {
        // Entries recorded without a kept reference are skipped, so with mKeep false this returns
        // an empty vector.
        if (e.kind == kind && e.blob)
            kept.push_back(e.blob);
    }
    return kept;
}

std::vector<std::uint64_t> blob_recorder::timestamps(event_kind kind) const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    std::vector<std::uint64_t> stamps;
    for (const entry& e : mEntries) {
        if (e.kind == kind)
            stamps.push_back(e.ts);
    }
    return stamps;
}

void blob_recorder::clear()
{
    std::vector<entry> dropped;
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        // The swap leaves mEntries empty under the lock. The old entries, and the references they
        // hold, go away when dropped leaves scope.
        dropped.swap(mEntries);
    }
    // Released outside the lock: the last release runs the producer's code.
}

} // namespace plenar_host
