// A fake track consumer; the host owns it from Relay__Create to destroy().
// It subscribes to the producer in its link set, queues every report it
// receives and republishes it on its worker to its own subscribers.
#include "fake_units.h"
#include "task_queue.h"

#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/set_like.h"
#include "tarvo/stats_collector_like.h"
#include "tarvo/stats_provider_like.h"
#include "tarvo/status.h"
#include "tarvo/support/log.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/mutex.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/plenar/likeset.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/tx_pad_provider_like.h"
#include "tarvo/unit_factory_like.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace plenar_host_fake {

namespace {

using namespace Tarvo;
using Support::face_entry;
using Support::face_of;

// Reports from any thread are counted and queued, and the worker republishes each to the current
// subscribers. Subscription is guarded by mMutex because it can happen while the worker delivers.
class relay_unit final : public track_consumer_like,
                         public anpr_track_producer_like,
                         public unit_like,
                         public rx_pad_provider_like,
                         public tx_pad_provider_like,
                         public stats_provider_like {
public:
    // The pad set from getTxPads, offering this unit as a track producer.
    explicit relay_unit(const char* name)
        : mName(name), mPads{{"anpr_track_producer_like", static_cast<track_consumer_like*>(this)}}
    {
    }

    const void* queryConstLike(const char* n) const override { return Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Support::QueryFacesMutable(this, n, kFaces); }
    like* self() { return static_cast<track_consumer_like*>(this); }

    void onTrack(blob_like* track) override
    {
        // Counts every call, including one that passes null, before the report is queued.
        ++mReceived;
        Support::blob_ptr held(track);
        mQueue.post([this, held] {
            std::vector<track_consumer_like*> consumers;
            {
                // Subscribers are copied under the lock and called outside it, so a subscriber may
                // subscribe again from onTrack without deadlock.
                Support::mutex_lock lock(mMutex);
                consumers = mConsumers;
            }
            for (track_consumer_like* consumer : consumers)
                consumer->onTrack(held.get());
        });
    }
    bool setupAnprTrackProducer(track_consumer_like* consumer) override
    {
        // A null consumer is a no-op, and a consumer already listed is not added again.
        if (consumer == nullptr)
            return true;
        Support::mutex_lock lock(mMutex);
        if (std::find(mConsumers.begin(), mConsumers.end(), consumer) == mConsumers.end())
            mConsumers.push_back(consumer);
        return true;
    }

    void destroy() override { delete this; }
    const char* getName() const override { return mName.c_str(); }
    void setup(async_action_handler_like* handler, const char*) override
    {
        // The configuration is ignored. The result is always kS_OK and is reported from a queued
        // task, on the worker.
        mQueue.post([this, handler] {
            Support::async_result result(kS_OK);
            handler->onActionDone(self(), &result);
        });
    }
    void startup(unit_handler_like* handler) override
    {
        // A null handler or a second startup is ignored without any callback.
        if (handler == nullptr || mWorker.joinable())
            return;
        mHandler = handler;
        mQueue.reset();
        // The worker reports started, runs tasks until a stop request, then reports stopped.
        mWorker = std::thread([this] {
            mHandler->onUnitStarted(self());
            while (auto task = mQueue.next(true))
                task();
            mHandler->onUnitStopped(self());
        });
    }
    // Unlike a request-only stop, this blocks until the worker has run onUnitStopped and exited.
    void shutdown() override
    {
        mQueue.requestStop();
        if (mWorker.joinable())
            mWorker.join();
    }

    bool link(set_like* set) override
    {
        bool linked = false;
        // The producer's answer sets linked outright; a stats collector can only add to it.
        if (auto* producer = static_cast<anpr_track_producer_like*>(set->get("anpr_track_producer_like")))
            linked = producer->setupAnprTrackProducer(this);
        if (auto* stats = static_cast<stats_collector_like*>(set->get("stats_collector_like")))
            linked = stats->setupStatsCollector(this) || linked;
        return linked;
    }
    set_like* getTxPads() override { return &mPads; }

    void collectStats(stats_collector_like& collector) override
    {
        // For example, name "r" after 3 reports gives {"type":"relay","name":"r","tracks":3}.
        const std::string line = "{\"type\":\"relay\",\"name\":\"" + mName + "\",\"tracks\":" +
                                 std::to_string(mReceived.load()) + "}";
        collector.pushStats(line.c_str());
    }

private:
    ~relay_unit()
    {
        // The worker is joined before the queue is cleared, so no task runs during teardown.
        if (mWorker.joinable())
            mWorker.join();
        mQueue.clear();
        TARVO_LOG(Support::kLOG_DEBUG, "done: destroy <%s>", mName.c_str());
    }

    const std::string mName;
    Support::likeset mPads;
    unit_handler_like* mHandler = nullptr;
    Support::mutex mMutex;
    std::vector<track_consumer_like*> mConsumers TARVO_GUARDED_BY(mMutex);
    task_queue mQueue;
    std::thread mWorker;
    std::atomic<unsigned long> mReceived{0};

    // "destroyable_like" resolves to the unit_like face, and "like" to the track consumer face
    // used by self().
    static constexpr face_entry<relay_unit> kFaces[] = {
        {"track_consumer_like", &face_of<relay_unit, track_consumer_like>},
        {"anpr_track_producer_like", &face_of<relay_unit, anpr_track_producer_like>},
        {"unit_like", &face_of<relay_unit, unit_like>},
        {"destroyable_like", &face_of<relay_unit, unit_like>},
        {"rx_pad_provider_like", &face_of<relay_unit, rx_pad_provider_like>},
        {"tx_pad_provider_like", &face_of<relay_unit, tx_pad_provider_like>},
        {"stats_provider_like", &face_of<relay_unit, stats_provider_like>},
        {"like", &face_of<relay_unit, track_consumer_like>},
    };
};

// A node without a worker: answers the lifecycle at once and creates relays.
class hub_node final : public unit_like, public unit_factory_like {
public:
    explicit hub_node(const char* name) : mName(name) {}
    const void* queryConstLike(const char* n) const override { return Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Support::QueryFacesMutable(this, n, kFaces); }
    void destroy() override { delete this; }
    const char* getName() const override { return mName.c_str(); }
    // Answers on the caller's thread before returning, always with kS_OK.
    void setup(async_action_handler_like* handler, const char*) override
    {
        Support::async_result result(kS_OK);
        handler->onActionDone(static_cast<unit_like*>(this), &result);
    }
    void startup(unit_handler_like* handler) override
    {
        mHandler = handler;
        handler->onUnitStarted(static_cast<unit_like*>(this));
    }
    void shutdown() override
    {
        // Reports stopped only if startup stored a handler.
        if (mHandler != nullptr)
            mHandler->onUnitStopped(static_cast<unit_like*>(this));
    }
    unit_like* createUnit(const char* type, const char* name, const char* conf) override
    {
        // Only the type "hub~relay" builds a relay, a separate unit the caller owns. Any other
        // type, or null, yields null.
        return type != nullptr && std::string(type) == "hub~relay" ? Relay__Create(name, conf) : nullptr;
    }

private:
    ~hub_node() = default;
    const std::string mName;
    unit_handler_like* mHandler = nullptr;
    static constexpr face_entry<hub_node> kFaces[] = {
        {"unit_like", &face_of<hub_node, unit_like>},
        {"unit_factory_like", &face_of<hub_node, unit_factory_like>},
        {"destroyable_like", &face_of<hub_node, unit_like>},
        {"like", &face_of<hub_node, unit_like>},
    };
};

} // namespace

unit_like* Relay__Create(const char* name, const char*)
{
    // The configuration is ignored; the unit is freed through destroy().
    return new relay_unit(name);
}

unit_like* Hub__Create(const char* name, const char*)
{
    // The configuration is ignored; the node is freed through destroy().
    return new hub_node(name);
}

} // namespace plenar_host_fake
