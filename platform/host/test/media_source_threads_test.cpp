// Live sources under concurrency: many sources delivering at once, shut down
// and hung up at random moments from other threads. Whatever the timing, each
// source keeps its contract: one start-up notice first, frames in time-stamp
// order, no frame after a hang-up or the shutdown notice, exactly one
// shutdown notice last, and every frame released.
#include "media_client.h"
#include "test_frame_factory.h"

#include "plenar_host/media_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plenar_host::end_of_stream;
using plenar_host::frame_kind;
using plenar_host::media_server;
using plenar_host::media_source_options;
using plenar_host::source_seams;
using plenar_host_testing::media_client;
using plenar_host_testing::test_frame_factory;

void CheckContract(const media_client& client)
{
    const auto events = client.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "startup-done");
    EXPECT_EQ(events.back(), "shutdown");
    EXPECT_EQ(std::count(events.begin(), events.end(), "startup-done"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "shutdown"), 1);
    EXPECT_LE(std::count(events.begin(), events.end(), "hang-up"), 1);
    const auto hangUp = std::find(events.begin(), events.end(), "hang-up");
    EXPECT_EQ(std::find(hangUp, events.end(), "frame"), events.end()) << "frame after hang-up";
    const auto frames = client.frames();
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_LT(frames[i - 1].ts, frames[i].ts);
}

TEST(MediaSourceThreads, ShutdownAndHangUpAtRandomMoments)
{
    test_frame_factory factory;
    media_server server;
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::atomic<bool> done{false};

    // A thread that hangs up every running source now and then.
    std::thread hanger([&] {
        std::mt19937 random(7);
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            server.hangUpAll();
        }
    });

    std::vector<std::thread> drivers;
    for (int t = 0; t < kThreads; ++t) {
        drivers.emplace_back([&, t] {
            std::mt19937 random(100 + t);
            for (int round = 0; round < kRounds; ++round) {
                media_source_options options;
                options.width = 32;
                options.height = 16;
                options.kind = static_cast<frame_kind>(random() % 4);
                options.fps = random() % 2 ? 0 : 2000;
                options.frames = random() % 20;
                options.start_ts = 1;
                options.at_end = random() % 2 ? end_of_stream::hang_up : end_of_stream::idle;
                options.startup_notice.delay = std::chrono::milliseconds(random() % 2);
                // A server of its own per round, so the source gets these
                // options and its counters are this round's alone.
                media_server own(options);
                media_client client;
                client.delay_per_frame = std::chrono::milliseconds(random() % 2);
                Tarvo::media_source_like* source = own.createMediaSource(&factory);
                ASSERT_NE(source, nullptr);
                const bool destroyInside = random() % 3 == 0;
                if (destroyInside)
                    client.destroy_on_shutdown.store(source);
                client.attach(source);
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
                if (random() % 2)
                    own.hangUpAll();
                source->shutdown();
                ASSERT_TRUE(client.wait("shutdown")) << "round " << round;
                if (destroyInside)
                    ASSERT_TRUE(own.waitAllDestroyed(10s));
                else
                    source->destroy();
                CheckContract(client);
                const auto n = own.counters();
                EXPECT_EQ(n.delivered, client.frames().size());
                EXPECT_EQ(n.offered, n.delivered + n.refused);
            }
        });
    }
    // Sources of the shared server run meanwhile, hung up by the hanger.
    std::vector<std::unique_ptr<media_client>> shared;
    std::vector<Tarvo::media_source_like*> sharedSources;
    for (int i = 0; i < 3; ++i) {
        shared.push_back(std::make_unique<media_client>());
        sharedSources.push_back(server.createMediaSource(&factory));
        shared.back()->attach(sharedSources.back());
    }
    for (auto& driver : drivers)
        driver.join();
    done.store(true);
    hanger.join();
    for (std::size_t i = 0; i < shared.size(); ++i) {
        sharedSources[i]->shutdown();
        ASSERT_TRUE(shared[i]->wait("shutdown"));
        sharedSources[i]->destroy();
        CheckContract(*shared[i]);
    }
    EXPECT_TRUE(server.waitAllDestroyed(1s));
    EXPECT_EQ(test_frame_factory::LiveFrames(), 0);
}

// A consumer that destroys the source inside its shutdown notice ends the
// source on the source's own thread, possibly while shutdown() is still
// running on another. The caller is held right after its request is out
// until the source is gone: by then it must have touched the source for
// the last time.
TEST(MediaSourceThreads, ASourceEndedInsideItsShutdownNoticeIsLetGoByTheCaller)
{
    test_frame_factory factory;
    struct gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        bool wokenAfterEnd = false;
    } g;
    auto seams = std::make_shared<source_seams>();
    seams->waking = [&g] {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.wokenAfterEnd = g.wokenAfterEnd || g.ended;
    };
    const std::thread::id caller = std::this_thread::get_id();
    seams->requested = [&g, caller] {
        if (std::this_thread::get_id() != caller)
            return; // the destroy inside the notice
        std::unique_lock<std::mutex> lock(g.mutex);
        // Bounded only so that a source that never ends fails the test
        // instead of hanging it.
        EXPECT_TRUE(g.changed.wait_for(lock, 10s, [&] { return g.ended; }));
    };
    // Under the gate's lock, so the test cannot end (and the gate with it)
    // while the notify is still under way.
    seams->ended = [&g] {
        std::lock_guard<std::mutex> lock(g.mutex);
        g.ended = true;
        g.changed.notify_all();
    };

    media_source_options options;
    options.width = 16;
    options.height = 16;
    // Paced: a source thread that is not woken still looks at its flags at
    // the next frame.
    options.fps = 1000;
    options.start_ts = 1;
    options.seams = seams;
    media_server server(options);
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    ASSERT_NE(source, nullptr);
    client.destroy_on_shutdown.store(source);
    client.attach(source);
    ASSERT_TRUE(client.wait("frame"));

    source->shutdown(); // returns only once the source is gone (seams->requested)

    std::lock_guard<std::mutex> lock(g.mutex);
    EXPECT_TRUE(g.ended);
    EXPECT_FALSE(g.wokenAfterEnd) << "the caller woke a source that was already gone";
    EXPECT_EQ(client.count("shutdown"), 1u);
    EXPECT_TRUE(server.waitAllDestroyed(10s));
}

// Frames kept by a consumer beyond the call stay valid after the source and
// its server are gone, and are released on the consumer's thread.
TEST(MediaSourceThreads, FramesRetainedByTheConsumerOutliveTheSource)
{
    test_frame_factory factory;
    struct keeper final : Tarvo::media_consumer_like {
        const void* queryConstLike(const char*) const override { return nullptr; }
        void* queryLike(const char*) override { return nullptr; }
        void onMediaBlob(Tarvo::blob_like* list) override
        {
            list->retain();
            std::lock_guard<std::mutex> lock(mutex);
            kept.push_back(list);
        }
        std::mutex mutex;
        std::vector<Tarvo::blob_like*> kept;
    } consumer;
    media_client handler;
    {
        media_source_options options;
        options.width = 16;
        options.height = 16;
        options.fps = 0;
        options.frames = 5;
        media_server server(options);
        Tarvo::media_source_like* source = server.createMediaSource(&factory);
        static_cast<Tarvo::live_media_source_like*>(source->queryLike("live_media_source_like"))->setMediaConsumer(&consumer);
        source->startup(&handler);
        ASSERT_TRUE(handler.wait("hang-up"));
        source->shutdown();
        ASSERT_TRUE(handler.wait("shutdown"));
        source->destroy();
    }
    EXPECT_EQ(test_frame_factory::LiveFrames(), 5);
    std::thread releaser([&] {
        for (Tarvo::blob_like* list : consumer.kept)
            list->release();
    });
    releaser.join();
    EXPECT_EQ(test_frame_factory::LiveFrames(), 0);
}

} // namespace
