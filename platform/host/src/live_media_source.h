// A live media source of the host stand-in (see media_server.h).
//
// The object handed to the unit is a thin shell; everything its thread uses
// lives in a source_core shared between the shell and the thread. So the
// owner may destroy the source from any thread, even from inside one of the
// source's own notices: destroy() marks the core abandoned (no notice or
// frame is sent any more), joins the thread — or, when called on that very
// thread, lets it finish on its own — and deletes the shell; the core goes
// with the last of the two.
//
// Faces: media_source_like (the identity; destroy, startup, shutdown) and
// live_media_source_like (setMediaConsumer).
#pragma once

#include "plenar_host/media_source_options.h"
#include "tarvo/host/live_media_source_like.h"
#include "tarvo/host/media_consumer_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/host/media_source_like.h"
#include "tarvo/support/mutex.h"
#include "tarvo/video_frame_factory_like.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace plenar_host {

class media_server_state;

class source_core {
public:
    source_core(std::shared_ptr<media_server_state> server, Tarvo::video_frame_factory_like* factory,
                media_source_options options, unsigned serial, std::string channel, Tarvo::like* identity);
    source_core(const source_core&) = delete;
    source_core& operator=(const source_core&) = delete;
    ~source_core();

    // The thread's body.
    void run() noexcept;

    void setConsumer(Tarvo::media_consumer_like* consumer);
    // False when the source was started already.
    bool begin(Tarvo::media_source_handler_like* handler);
    void requestShutdown();
    void requestHangUp();
    // No notice or frame is sent after this returns, except one already
    // under way on the source's thread.
    void abandon();

    unsigned serial() const noexcept { return mSerial; }
    const std::string& channel() const noexcept { return mChannel; }

private:
    enum class wake { deadline, shutdown, hang_up, abandoned };

    // Sets one of the request flags and wakes the thread.
    void request(bool source_core::*flag);

    // Waits until `deadline` or a request; which came first.
    wake waitUntil(std::chrono::steady_clock::time_point deadline);
    // Waits out a notice delay; false when the source was abandoned.
    bool sleepNotice(const notice_fault& fault, bool shutdownCuts);
    // The handler to notify, or null when the notice is lost or the source
    // abandoned.
    Tarvo::media_source_handler_like* handlerFor(const notice_fault& fault);
    void deliver(std::uint64_t index, std::uint64_t ts);
    // Hang-up notice then wait for shutdown; false when abandoned.
    bool hangUp();
    bool waitShutdownRequest();
    void sendShutdown();

    const std::shared_ptr<media_server_state> mServer;
    Tarvo::video_frame_factory_like* const mFactory;
    const media_source_options mOptions;
    const unsigned mSerial;
    const std::string mChannel;   // counted under it too; "" for none
    Tarvo::like* const mIdentity; // passed in notices only, never called

    Tarvo::Support::mutex mMutex;
    Tarvo::Support::condition_variable mWake;
    Tarvo::media_consumer_like* mConsumer TARVO_GUARDED_BY(mMutex) = nullptr;
    Tarvo::media_source_handler_like* mHandler TARVO_GUARDED_BY(mMutex) = nullptr;
    bool mStarted TARVO_GUARDED_BY(mMutex) = false;
    bool mShutdown TARVO_GUARDED_BY(mMutex) = false;
    bool mHangUp TARVO_GUARDED_BY(mMutex) = false;
    bool mAbandoned TARVO_GUARDED_BY(mMutex) = false;
};

class live_media_source final : public Tarvo::media_source_like, public Tarvo::live_media_source_like {
public:
    live_media_source(std::shared_ptr<media_server_state> server, Tarvo::video_frame_factory_like* factory,
                      media_source_options options, unsigned serial, std::string channel);
    live_media_source(const live_media_source&) = delete;
    live_media_source& operator=(const live_media_source&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void destroy() override;
    void startup(Tarvo::media_source_handler_like* handler) override;
    void shutdown() override;
    void setMediaConsumer(Tarvo::media_consumer_like* consumer) override;

    std::shared_ptr<source_core> core() const { return mCore; }

private:
    ~live_media_source();

    const std::shared_ptr<media_server_state> mServer;
    const std::shared_ptr<source_core> mCore;
    std::thread mThread; // touched by startup and destroy only, which the owner does not overlap
};

} // namespace plenar_host
