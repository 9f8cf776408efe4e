// A fake ANPR-like unit; the host owns it from Camera__Create to destroy().
// Its worker creates a media source with the unit's frame factory, turns
// every frame list into a track report for its subscribers, opens an alarm
// window in the host's alarm log per alarm text, and on shutdown stops the
// source and waits for its shutdown notice before reporting stopped.
#include "fake_units.h"
#include "task_queue.h"

#include "../test_frame_factory.h"
#include "tarvo/alarm_logger_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/host/alarm_consumer_like.h"
#include "tarvo/host/alarm_log_like.h"
#include "tarvo/host/alarm_producer_like.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/host/live_media_source_like.h"
#include "tarvo/host/media_consumer_like.h"
#include "tarvo/host/media_server_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/host/media_source_like.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/set_like.h"
#include "tarvo/stats_collector_like.h"
#include "tarvo/stats_provider_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/log.h"
#include "tarvo/support/mutex.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/plenar/likeset.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/tx_pad_provider_like.h"

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace plenar_host_fake {

namespace {

using namespace Tarvo;
using Support::face_entry;
using Support::face_of;

// Every host and media callback posts a closure to mQueue, and the worker thread drains it.
// mSource, mSourceRunning and mOpenAlarms are therefore touched on the worker alone. Only the
// subscriber list is locked, because subscriptions and emits come from different threads. Faces
// are resolved by name through kFaces.
class camera_unit final : public anpr_track_producer_like,
                          public media_consumer_like,
                          public media_source_handler_like,
                          public alarm_consumer_like,
                          public alarm_logger_like,
                          public unit_like,
                          public rx_pad_provider_like,
                          public tx_pad_provider_like,
                          public stats_provider_like {
public:
    // The pad set returned by getTxPads, which offers this unit under two pad names.
    explicit camera_unit(const char* name)
        : mName(name),
          mPads{{"anpr_track_producer_like", static_cast<anpr_track_producer_like*>(this)},
                {"alarm_logger_like", static_cast<anpr_track_producer_like*>(this)}}
    {
    }

    const void* queryConstLike(const char* n) const override { return Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Support::QueryFacesMutable(this, n, kFaces); }
    // The pointer handed to every handler callback; it matches the "like" entry in kFaces.
    like* self() { return static_cast<anpr_track_producer_like*>(this); }

    // A null consumer is accepted as a no-op, and a consumer already listed is not added again, so
    // it gets each report once.
    bool setupAnprTrackProducer(track_consumer_like* consumer) override
    {
        if (consumer == nullptr)
            return true;
        Support::mutex_lock lock(mMutex);
        if (std::find(mConsumers.begin(), mConsumers.end(), consumer) == mConsumers.end())
            mConsumers.push_back(consumer);
        return true;
    }

    void onMediaBlob(blob_like* list) override
    {
        // The closure captures the blob_ptr by value, so emit on the worker uses the handle the
        // closure keeps, not the caller's pointer.
        Support::blob_ptr held(list);
        mQueue.post([this, held] { emit(held.get()); });
    }
    void onMediaStartupDone(like*) override
    {
        mQueue.post([this] { mSourceRunning = true; });
    }
    // A failed startup and a finished shutdown both release the source on the worker; clearing
    // mSource also ends the teardown loop in work().
    void onMediaStartupFail(like*, int) override { mQueue.post([this] { releaseSource(); }); }
    void onMediaHangUp(like*) override
    {
        // A hang-up only asks the source to shut down; its later shutdown notice releases it.
        mQueue.post([this] {
            if (mSource != nullptr)
                mSource->shutdown();
        });
    }
    void onMediaShutdown(like*) override { mQueue.post([this] { releaseSource(); }); }

    void onAlarm(const char* text) override
    {
        if (text == nullptr)
            return;
        // The text is copied because the closure runs later on the worker. insert().second opens a
        // window only for a text not already open. With no alarm log the check stops short, so the
        // text is not remembered either.
        std::string copy(text);
        mQueue.post([this, copy] {
            if (mAlarmLog != nullptr && mOpenAlarms.insert(copy).second)
                mAlarmLog->openAlarm(copy.c_str());
        });
    }
    bool setupAlarmLogger(alarm_log_like* log) override
    {
        // May be null, in which case onAlarm drops alarms.
        mAlarmLog = log;
        return true;
    }

    void destroy() override { delete this; }
    const char* getName() const override { return mName.c_str(); }
    void setup(async_action_handler_like* handler, const char* conf) override
    {
        // Any configuration containing the quoted token "fail", as in {"fail":true}, fails setup.
        // The result is reported from a queued task, not from this call.
        const int status = conf != nullptr && std::strstr(conf, "\"fail\"") != nullptr ? kS_FAILED : kS_OK;
        mQueue.post([this, handler, status] {
            Support::async_result result(status);
            handler->onActionDone(self(), &result);
        });
    }
    void startup(unit_handler_like* handler) override
    {
        if (handler == nullptr)
            return;
        // The worker is joined only in the destructor, so a second startup fails even after the
        // unit has stopped.
        if (mWorker.joinable()) {
            handler->onUnitFailed(self(), kS_INVALID_OPERATION);
            return;
        }
        // link() must have found a media server before startup.
        if (mMediaServer == nullptr) {
            handler->onUnitFailed(self(), kS_INVALID_PARAMS);
            return;
        }
        mHandler = handler;
        mQueue.reset();
        mWorker = std::thread([this] { work(); });
    }
    // Only requests the stop and returns at once. The worker finishes teardown and reports
    // onUnitStopped later, and the destructor joins it.
    void shutdown() override { mQueue.requestStop(); }

    bool link(set_like* set) override
    {
        bool linked = false;
        // Linking succeeds if any of the three services is found. The setup calls sit left of ||,
        // so they run even when an earlier service already linked.
        if (auto* media = static_cast<media_server_like*>(set->get("media_server_like"))) {
            mMediaServer = media;
            linked = true;
        }
        if (auto* alarms = static_cast<alarm_producer_like*>(set->get("alarm_producer_like")))
            linked = alarms->setupAlarmConsumer(this) || linked;
        if (auto* stats = static_cast<stats_collector_like*>(set->get("stats_collector_like")))
            linked = stats->setupStatsCollector(this) || linked;
        return linked;
    }
    set_like* getTxPads() override { return &mPads; }

    void collectStats(stats_collector_like& collector) override
    {
        // For example, name "cam1" after 5 frames gives
        // {"type":"camera","name":"cam1","frames":5}.
        const std::string line = "{\"type\":\"camera\",\"name\":\"" + mName + "\",\"frames\":" +
                                 std::to_string(mFrames.load()) + "}";
        collector.pushStats(line.c_str());
    }

private:
    ~camera_unit()
    {
        // The worker is joined first, so no queued task can touch members while they are torn
        // down.
        if (mWorker.joinable())
            mWorker.join();
        if (mSource != nullptr)
            mSource->destroy();
        mQueue.clear();
        TARVO_LOG(Support::kLOG_DEBUG, "done: destroy <%s>", mName.c_str());
    }

    void emit(blob_like* list)
    {
        ++mFrames;
        std::vector<track_consumer_like*> consumers;
        {
            // The list is copied under the lock and consumers are called outside it. A consumer
            // may then subscribe from within onTrack without deadlock, and subscribing never waits
            // on a delivery.
            Support::mutex_lock lock(mMutex);
            consumers = mConsumers;
        }
        for (track_consumer_like* consumer : consumers)
            consumer->onTrack(list);
    }

    void releaseSource()
    {
        mSourceRunning = false;
        if (mSource != nullptr)
            mSource->destroy();
        mSource = nullptr;
    }

    void work()
    {
        // Started is reported before the source exists. If creation fails, failure is reported,
        // but the loop still runs until a stop request.
        mHandler->onUnitStarted(self());
        mSource = mMediaServer->createMediaSource(&mFactory);
        if (mSource != nullptr) {
            // The source gets this unit as its consumer and its handler, so its frames and notices
            // arrive through the callbacks above.
            static_cast<live_media_source_like*>(mSource->queryLike("live_media_source_like"))->setMediaConsumer(this);
            mSource->startup(this);
        } else {
            mHandler->onUnitFailed(self(), kS_FAILED);
        }
        // next(true) blocks for a task and yields an empty task once a stop is requested.
        while (auto task = mQueue.next(true))
            task();
        // Teardown: stop the source and keep serving its notices until it
        // is gone.
        if (mSource != nullptr) {
            mSource->shutdown();
            while (mSource != nullptr) {
                // next(false) does not block. The loop polls until a release closure, posted by
                // the shutdown or startup-fail notice, clears mSource.
                if (auto task = mQueue.next(false))
                    task();
            }
        }
        if (mAlarmLog != nullptr) {
            // Every window still open is closed before stopped is reported, so none is left open
            // in the host's log.
            for (const std::string& text : mOpenAlarms)
                mAlarmLog->closeAlarm(text.c_str());
        }
        mOpenAlarms.clear();
        mHandler->onUnitStopped(self());
    }

    const std::string mName;
    Support::likeset mPads;
    // The factory handed to the media source to create its frames.
    plenar_host_testing::test_frame_factory mFactory;
    media_server_like* mMediaServer = nullptr;
    alarm_log_like* mAlarmLog = nullptr;
    unit_handler_like* mHandler = nullptr;
    Support::mutex mMutex;
    std::vector<track_consumer_like*> mConsumers TARVO_GUARDED_BY(mMutex);
    task_queue mQueue;
    std::thread mWorker;
    // Worker thread only:
    media_source_like* mSource = nullptr;
    bool mSourceRunning = false;
    std::set<std::string> mOpenAlarms;
    // Atomic because collectStats reads it from outside the worker.
    std::atomic<unsigned long> mFrames{0};

    // "destroyable_like" resolves to the unit_like face, and "like" to the same face as self().
    static constexpr face_entry<camera_unit> kFaces[] = {
        {"anpr_track_producer_like", &face_of<camera_unit, anpr_track_producer_like>},
        {"media_consumer_like", &face_of<camera_unit, media_consumer_like>},
        {"media_source_handler_like", &face_of<camera_unit, media_source_handler_like>},
        {"alarm_consumer_like", &face_of<camera_unit, alarm_consumer_like>},
        {"alarm_logger_like", &face_of<camera_unit, alarm_logger_like>},
        {"unit_like", &face_of<camera_unit, unit_like>},
        {"destroyable_like", &face_of<camera_unit, unit_like>},
        {"rx_pad_provider_like", &face_of<camera_unit, rx_pad_provider_like>},
        {"tx_pad_provider_like", &face_of<camera_unit, tx_pad_provider_like>},
        {"stats_provider_like", &face_of<camera_unit, stats_provider_like>},
        {"like", &face_of<camera_unit, anpr_track_producer_like>},
    };
};

} // namespace

unit_like* Camera__Create(const char* name, const char*)
{
    // The configuration is ignored. With a private destructor, the caller can free the unit only
    // through destroy().
    return new camera_unit(name);
}

} // namespace plenar_host_fake
