// A host-side consumer of a producer unit's events: subscribed to a unit's
// track producer and/or scene producer, it counts every event, keeps the
// blob lists when asked to (one reference each), and hands each event to an
// optional callback — how tests and the host program see a pipeline's
// output.
//
// Events arrive on the producer's worker thread; the recorder copies what it
// needs under its mutex and runs the callback outside it. It must outlive
// every producer it subscribed to (there is no unsubscribe), which the
// pipeline ensures by destroying producers first.
#pragma once

#include "tarvo/scene_consumer_like.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/mutex.h"
#include "tarvo/track_consumer_like.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plenar_host {

enum class event_kind { track, scene };

class blob_recorder final : public Tarvo::track_consumer_like, public Tarvo::scene_consumer_like {
public:
    using callback = std::function<void(event_kind, Tarvo::blob_like*)>;

    // With `keep`, every event's blob is retained until clear() or the
    // recorder's end; otherwise only counted.
    explicit blob_recorder(bool keep = false, callback onEvent = {});
    blob_recorder(const blob_recorder&) = delete;
    blob_recorder& operator=(const blob_recorder&) = delete;
    ~blob_recorder() = default;

    // "track_consumer_like" (also "like") and "scene_consumer_like".
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void onTrack(Tarvo::blob_like* track) override;
    void onScene(Tarvo::blob_like* scene) override;

    std::size_t count(event_kind kind) const;
    bool waitCount(event_kind kind, std::size_t n, std::chrono::milliseconds timeout) const;
    // The kept blobs of a kind, in arrival order (empty without `keep`).
    std::vector<Tarvo::Support::blob_ptr> blobs(event_kind kind) const;
    // Time stamps of the events of a kind, in arrival order.
    std::vector<std::uint64_t> timestamps(event_kind kind) const;
    void clear();

private:
    struct entry {
        event_kind kind;
        std::uint64_t ts;
        Tarvo::Support::blob_ptr blob; // empty without `keep`
    };

    void record(event_kind kind, Tarvo::blob_like* blob);

    const bool mKeep;
    const callback mOnEvent;
    std::size_t countOf(event_kind kind) const TARVO_REQUIRES(mMutex);

    mutable Tarvo::Support::mutex mMutex;
    mutable Tarvo::Support::condition_variable mChanged;
    std::vector<entry> mEntries TARVO_GUARDED_BY(mMutex);
};

} // namespace plenar_host
