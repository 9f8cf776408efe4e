// Stopping an ANPR unit whose camera has gone silent: the shutdown may land
// while the worker is on its way to wait for work, and must still end the
// worker - it shuts the source down, reports onUnitStopped, and destroy()
// returns. The worker is held at the entry of its look for work (the unit's
// pop seam) while the host calls shutdown, so the race happens every run.
#include "../../src/unit/unit_create.h"
#include "../../src/unit/unit_seams.h"
#include "unit_conf_kit.h"

#include "plenar_testing/log_capture.h"
#include "tarvo/host/live_media_source_like.h"
#include "tarvo/host/media_server_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/host/media_source_like.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/support/plenar/likeset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>

namespace {

using namespace std::chrono_literals;
using plenar_testing::log_capture;
using Tarvo::Support::AnprUnit::SetWorkerPopHook;
using Tarvo::Support::AnprUnit::Unit__Create;

// Only bounds a broken build; a working unit answers at once.
constexpr auto kGuard = 30s;

const char* const kConf = unit_testing::kUnitConf;

// A camera that starts and then sends nothing: its notices come at once, on
// the thread that asks (the unit's worker), and no frame ever follows.
class silent_source final : public Tarvo::media_source_like, public Tarvo::live_media_source_like {
public:
    explicit silent_source(std::atomic<int>& destroyed) : mDestroyed(destroyed) {}

    const void* queryConstLike(const char* name) const override
    {
        if (name != nullptr && std::strcmp(name, "live_media_source_like") == 0)
            return static_cast<const Tarvo::live_media_source_like*>(this);
        return nullptr;
    }
    void* queryLike(const char* name) override { return const_cast<void*>(queryConstLike(name)); }
    void setMediaConsumer(Tarvo::media_consumer_like*) override {}
    void startup(Tarvo::media_source_handler_like* handler) override
    {
        mHandler = handler;
        mHandler->onMediaStartupDone(static_cast<Tarvo::media_source_like*>(this));
    }
    void shutdown() override
    {
        ++shutdowns;
        mHandler->onMediaShutdown(static_cast<Tarvo::media_source_like*>(this));
    }
    void destroy() override
    {
        ++mDestroyed;
        delete this;
    }

    std::atomic<int> shutdowns{0};

private:
    std::atomic<int>& mDestroyed;
    Tarvo::media_source_handler_like* mHandler = nullptr;
};

class silent_server final : public Tarvo::media_server_like {
public:
    const void* queryConstLike(const char* name) const override
    {
        return name != nullptr && std::strcmp(name, "media_server_like") == 0 ? this : nullptr;
    }
    void* queryLike(const char* name) override { return const_cast<void*>(queryConstLike(name)); }
    Tarvo::media_source_like* createMediaSource(Tarvo::video_frame_factory_like*) override
    {
        ++created;
        return new silent_source(destroyed);
    }

    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
};

class stop_handler final : public Tarvo::unit_handler_like {
public:
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }
    void onUnitStarted(Tarvo::like*) override {}
    void onUnitStopped(Tarvo::like*) override { mStopped.set_value(); }
    void onUnitFailed(Tarvo::like*, int) override { ++failures; }

    std::future<void> stopped() { return mStopped.get_future(); }
    std::atomic<int> failures{0};

private:
    std::promise<void> mStopped;
};

TEST(AnprUnitStop, AShutdownLandingOnTheWayToTheWaitStillStopsTheUnit)
{
    log_capture log;
    silent_server server;
    stop_handler handler;
    std::future<void> stopped = handler.stopped();
    Tarvo::unit_like* unit = Unit__Create("silent", kConf);
    ASSERT_NE(unit, nullptr) << log.dump();
    Tarvo::Support::likeset links{{"media_server_like", &server}};
    ASSERT_TRUE(static_cast<Tarvo::rx_pad_provider_like*>(unit->queryLike("rx_pad_provider_like"))->link(&links));

    // The worker's first look finds the source's start-up notice; at its
    // second there is nothing left to do and a silent source will send
    // nothing more: hold it there.
    std::promise<void> atIdleLook;
    std::promise<void> goOn;
    std::shared_future<void> goOnFuture = goOn.get_future().share();
    int looks = 0; // worker thread only
    SetWorkerPopHook(unit, [&, goOnFuture] {
        if (++looks == 2) {
            atIdleLook.set_value();
            goOnFuture.wait();
        }
    });

    unit->startup(&handler);
    atIdleLook.get_future().wait();
    unit->shutdown();
    goOn.set_value();

    const bool reported = stopped.wait_for(kGuard) == std::future_status::ready;
    EXPECT_TRUE(reported) << "onUnitStopped never came\n" << log.dump();
    if (!reported) {
        // Let a worker that slept through the stop go, so the test ends.
        static_cast<Tarvo::media_source_handler_like*>(unit->queryLike("media_source_handler_like"))
            ->onMediaHangUp(nullptr);
    }
    auto destroyed = std::async(std::launch::async, [unit] { unit->destroy(); });
    ASSERT_EQ(destroyed.wait_for(kGuard), std::future_status::ready) << "destroy did not return";

    EXPECT_EQ(server.created.load(), 1);
    EXPECT_EQ(server.destroyed.load(), 1) << "the source was not given back";
    EXPECT_EQ(handler.failures.load(), 0);
}

} // namespace
