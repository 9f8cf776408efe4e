/*
 * Tests media_server. It creates live media sources that build frames through a caller's video
 * frame factory, deliver them in lists to a consumer on their own thread, and send startup,
 * hang-up and shutdown notices to a handler. Most tests create a source, attach a media_client,
 * wait for hang-up, ask for shutdown, wait for its notice and destroy the source. They then
 * compare the client's events and frames with the server's counters. Options set the frame kind,
 * count, rate, time stamps, delayed or lost notices and refusals. The fixture's test_frame_factory
 * lets TearDown check that every frame was released.
 */
#include "media_client.h"
#include "test_frame_factory.h"

#include "plenar_host/media_server.h"
#include "tarvo/support/blob/blob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plenar_host::end_of_stream;
using plenar_host::frame_kind;
using plenar_host::media_server;
using plenar_host::media_source_options;
using plenar_host_testing::media_client;
using plenar_host_testing::test_frame_factory;

// Fast builds 64x36 frames with fps 0 and stamps from 1,000,000 in steps of 40,000, so frame i is
// stamped 1,000,000 + 40,000 * i; the third frame gets 1,080,000.
media_source_options Fast(std::uint64_t frames, frame_kind kind = frame_kind::i420)
{
    media_source_options options;
    options.width = 64;
    options.height = 36;
    options.kind = kind;
    options.fps = 0;
    options.frames = frames;
    options.start_ts = 1'000'000;
    options.ts_step = 40'000;
    return options;
}

// Every test ends with every frame released.
class MediaServer : public ::testing::Test {
protected:
    void TearDown() override
    {
        // LiveFrames is a static count, so it also covers factories declared inside a test body.
        EXPECT_EQ(test_frame_factory::LiveFrames(), 0);
    }

    test_frame_factory factory;
};

struct kind_case {
    frame_kind kind;
    const char* format;
};

TEST_F(MediaServer, DeliversEachKindAsListsOfFramesBuiltInPlaceThenHangsUpAndShutsDown)
{
    const kind_case cases[] = {
        {frame_kind::grey, "FRAME/GREY"},
        {frame_kind::i420, "FRAME/I420"},
        {frame_kind::nv12, "FRAME/NV12"},
        {frame_kind::bgr, "FRAME/BGR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // Each kind gets a fresh server, so the counters below cover that kind alone.
        media_server server(Fast(3, c.kind));
        media_client client;
        Tarvo::media_source_like* source = server.createMediaSource(&factory);
        ASSERT_NE(source, nullptr);
        client.attach(source);
        ASSERT_TRUE(client.wait("hang-up"));
        source->shutdown();
        ASSERT_TRUE(client.wait("shutdown"));
        source->destroy();

        // The order is exact: one startup-done, then every frame, hang-up after the last frame,
        // and shutdown only after shutdown() was called.
        EXPECT_EQ(client.events(),
                  (std::vector<std::string>{"startup-done", "frame", "frame", "frame", "hang-up", "shutdown"}));
        const auto frames = client.frames();
        ASSERT_EQ(frames.size(), 3u);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].list_format, "LIST");
            EXPECT_EQ(frames[i].format, c.format);
            // Stamps follow Fast's start and step, and each list carries the same stamp as its
            // frame.
            EXPECT_EQ(frames[i].ts, 1'000'000u + 40'000u * i);
            EXPECT_EQ(frames[i].list_ts, frames[i].ts);
            EXPECT_TRUE(frames[i].pattern_ok) << i;
            EXPECT_NE(frames[i].thread, std::this_thread::get_id());
        }
        // Every builder the factory handed out was built.
        EXPECT_EQ(factory.built(), factory.builders());
        const auto n = server.counters();
        EXPECT_EQ(n.created, 1u);
        EXPECT_EQ(n.destroyed, 1u);
        EXPECT_EQ(n.started, 1u);
        // offered equals delivered plus refused: 3 = 3 + 0.
        EXPECT_EQ(n.offered, 3u);
        EXPECT_EQ(n.delivered, 3u);
        EXPECT_EQ(n.refused, 0u);
        EXPECT_EQ(n.ended, 1u);
        EXPECT_EQ(n.hung_up, 1u);
        EXPECT_EQ(n.shut_down, 1u);
    }
}

// The generator writes into the buffers the builder handed out, and the
// consumer reads those same bytes: nothing is copied on the way.
TEST_F(MediaServer, GeneratorWritesStraightIntoTheFramesBuffers)
{
    // Fills every plane with 0x5A and records each luma pointer so it can be compared with the
    // consumer's data pointer.
    struct recording_generator final : plenar_host::frame_generator {
        void fill(const plenar_host::frame_image& image) noexcept override
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (int p = 0; p < image.plane_count; ++p)
                std::memset(image.planes[p].data, 0x5A, image.planes[p].bytes);
            luma.push_back(image.planes[0].data);
            planes = image.plane_count;
        }
        std::mutex mutex;
        std::vector<const std::uint8_t*> luma;
        int planes = 0;
    };
    auto generator = std::make_shared<recording_generator>();
    media_source_options options = Fast(4);
    options.generator = generator;
    media_server server(options);
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    client.attach(source);
    ASSERT_TRUE(client.wait("hang-up"));
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    source->destroy();

    const auto frames = client.frames();
    std::lock_guard<std::mutex> lock(generator->mutex);
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_EQ(generator->luma.size(), 4u);
    // I420, Fast's default kind, has three planes.
    EXPECT_EQ(generator->planes, 3);
    // The same address at the same index means the consumer received the buffer the generator
    // wrote into, with no copy between.
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].data, generator->luma[i]) << i;
}

TEST_F(MediaServer, SourceFacesAndTheIdentityInNotices)
{
    media_server server(Fast(1, frame_kind::grey));
    EXPECT_EQ(server.queryLike("like"), server.queryLike("media_server_like"));
    EXPECT_EQ(server.queryLike("media_source_like"), nullptr);

    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    ASSERT_NE(source, nullptr);
    // "like" and "destroyable_like" are the source's own pointer, while its live face is a
    // separate pointer.
    EXPECT_EQ(source->queryLike("like"), static_cast<void*>(source));
    EXPECT_EQ(source->queryLike("destroyable_like"), static_cast<void*>(source));
    EXPECT_NE(source->queryLike("live_media_source_like"), nullptr);
    EXPECT_NE(source->queryLike("live_media_source_like"), static_cast<void*>(source));
    EXPECT_EQ(source->queryLike("media_server_like"), nullptr);

    client.attach(source);
    ASSERT_TRUE(client.wait("hang-up"));
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    // Every notice reports the source's like pointer and comes from a thread other than the
    // test's.
    for (Tarvo::like* reported : client.sources())
        EXPECT_EQ(reported, static_cast<Tarvo::like*>(source));
    for (std::thread::id thread : client.noticeThreads())
        EXPECT_NE(thread, std::this_thread::get_id());
    source->destroy();
}

TEST_F(MediaServer, StartupFailureIsTheOnlyNotice)
{
    media_source_options options = Fast(5);
    // A non-zero reason makes startup fail with that reason.
    options.startup_fail_reason = 42;
    media_server server(options);
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    client.attach(source);
    ASSERT_TRUE(client.wait("startup-fail"));
    EXPECT_EQ(client.last_reason.load(), 42);
    source->shutdown(); // too late to matter: nothing follows a failed start
    // The sleep gives any stray notice time to arrive before the events are compared.
    std::this_thread::sleep_for(20ms);
    source->destroy();
    EXPECT_EQ(client.events(), std::vector<std::string>{"startup-fail"});
    EXPECT_EQ(server.counters().startup_failed, 1u);
    EXPECT_EQ(server.counters().offered, 0u);
}

TEST_F(MediaServer, IdleEndWaitsForShutdownWithoutHangingUp)
{
    media_source_options options = Fast(2);
    // With idle, the source stops after its frames without a hang-up. No notice marks the end, so
    // the test waits on the server's ended counter.
    options.at_end = end_of_stream::idle;
    media_server server(options);
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    client.attach(source);
    ASSERT_TRUE(server.waitEnded(1, 10s));
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    source->destroy();
    EXPECT_EQ(client.events(), (std::vector<std::string>{"startup-done", "frame", "frame", "shutdown"}));
}

// Shutdown asked for while the start-up notice is still delayed: the one
// start-up notice still comes first, then the shutdown notice, no frame.
TEST_F(MediaServer, ShutdownDuringDelayedStartupStillSendsOneStartupNotice)
{
    media_source_options options = Fast(0);
    // The startup notice is held back for 50 ms, so shutdown() below is called while it is still
    // pending.
    options.startup_notice.delay = 50ms;
    media_server server(options);
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    client.attach(source);
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    source->destroy();
    EXPECT_EQ(client.events(), (std::vector<std::string>{"startup-done", "shutdown"}));
}

TEST_F(MediaServer, LostNoticesAreNeverSent)
{
    struct lost_case {
        const char* name;
        void (*configure)(media_source_options&);
        std::vector<std::string> expected;
    };
    // Each lost notice simply drops out of the sequence; the other notices keep their order.
    const lost_case cases[] = {
        {"startup", [](media_source_options& o) { o.startup_notice.lost = true; }, {"frame", "frame", "hang-up", "shutdown"}},
        {"hang-up", [](media_source_options& o) { o.hang_up_notice.lost = true; }, {"startup-done", "frame", "frame", "shutdown"}},
        {"shutdown", [](media_source_options& o) { o.shutdown_notice.lost = true; }, {"startup-done", "frame", "frame", "hang-up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        media_source_options options = Fast(2);
        c.configure(options);
        media_server server(options);
        media_client client;
        Tarvo::media_source_like* source = server.createMediaSource(&factory);
        client.attach(source);
        // The test waits on the server's ended counter because the notice it would otherwise wait
        // for may be the lost one.
        ASSERT_TRUE(server.waitEnded(1, 10s));
        // A hang-up that is sent comes before the shutdown is asked for.
        if (!options.hang_up_notice.lost)
            ASSERT_TRUE(client.wait("hang-up"));
        else
            std::this_thread::sleep_for(20ms);
        source->shutdown();
        if (!options.shutdown_notice.lost)
            ASSERT_TRUE(client.wait("shutdown"));
        else
            std::this_thread::sleep_for(20ms);
        source->destroy();
        EXPECT_EQ(client.events(), c.expected);
    }
}

TEST_F(MediaServer, HangUpAfterAFrameCountAndOnRequest)
{
    media_source_options options = Fast(0);
    // The source hangs up on its own after its second frame.
    options.hang_up_after = 2;
    media_server counted(options);
    media_client a;
    Tarvo::media_source_like* first = counted.createMediaSource(&factory);
    a.attach(first);
    ASSERT_TRUE(a.wait("hang-up"));
    first->shutdown();
    ASSERT_TRUE(a.wait("shutdown"));
    first->destroy();
    EXPECT_EQ(a.events(), (std::vector<std::string>{"startup-done", "frame", "frame", "hang-up", "shutdown"}));

    media_source_options paced = Fast(0);
    // Paced at 200 frames per second so the stream is still running when hangUpAll is called.
    paced.fps = 200;
    media_server requested(paced);
    media_client b;
    Tarvo::media_source_like* second = requested.createMediaSource(&factory);
    b.attach(second);
    ASSERT_TRUE(b.wait("frame"));
    requested.hangUpAll();
    ASSERT_TRUE(b.wait("hang-up"));
    second->shutdown();
    ASSERT_TRUE(b.wait("shutdown"));
    second->destroy();
    // Exactly one hang-up, and shutdown stays the last event.
    EXPECT_EQ(b.count("hang-up"), 1u);
    EXPECT_EQ(b.events().back(), "shutdown");
}

TEST_F(MediaServer, RefusedCreationsAndRefusedFramesAreCounted)
{
    media_server server(Fast(3));
    // A null factory is refused, and the refusal is not counted as a creation.
    EXPECT_EQ(server.createMediaSource(nullptr), nullptr);
    // The next two creations are refused; the creation after them succeeds.
    server.refuseCreate(2);
    EXPECT_EQ(server.createMediaSource(&factory), nullptr);
    EXPECT_EQ(server.createMediaSource(&factory), nullptr);

    // The factory refuses every builder: frames are offered and refused.
    factory.refuseBuilders(true);
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    ASSERT_NE(source, nullptr);
    client.attach(source);
    ASSERT_TRUE(client.wait("hang-up"));
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    source->destroy();
    factory.refuseBuilders(false);

    // No consumer set: refused as well.
    Tarvo::media_source_like* deaf = server.createMediaSource(&factory);
    media_client handler;
    // Started without setMediaConsumer, so each of its three frames is offered and refused.
    deaf->startup(&handler);
    ASSERT_TRUE(handler.wait("hang-up"));
    deaf->shutdown();
    ASSERT_TRUE(handler.wait("shutdown"));
    deaf->destroy();

    const auto n = server.counters();
    EXPECT_EQ(n.created, 2u);
    // Three frames are offered by each of the two sources and all 6 are refused. unbuilt counts
    // only the 3 the factory refused.
    EXPECT_EQ(n.offered, 6u);
    EXPECT_EQ(n.refused, 6u);
    EXPECT_EQ(n.unbuilt, 3u); // the factory's refusals, not the missing consumer's
    EXPECT_EQ(n.delivered, 0u);
    EXPECT_EQ(client.count("frame"), 0u);

    // kAlways refuses every creation until refuseCreate(0) resets it.
    server.refuseCreate(media_server::kAlways);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(server.createMediaSource(&factory), nullptr);
    server.refuseCreate(0);
    Tarvo::media_source_like* again = server.createMediaSource(&factory);
    EXPECT_NE(again, nullptr);
    if (again != nullptr)
        again->destroy();
}

// Each unit gets its own channel of the one server: what its sources did is
// counted under its name (and in the server's totals), with the step that
// refused each frame not built and the thread that asked for the source.
TEST_F(MediaServer, ChannelsCountTheirOwnSourcesAndWhatFailedToBuild)
{
    media_server server(Fast(3));
    Tarvo::media_server_like* a = server.channel("a");
    Tarvo::media_server_like* b = server.channel("b");
    // Asking for a name again returns the same channel.
    EXPECT_EQ(server.channel("a"), a);
    EXPECT_EQ(a->queryLike("media_server_like"), static_cast<void*>(a));
    EXPECT_EQ(a->createMediaSource(nullptr), nullptr);

    test_frame_factory refusing;
    refusing.refuseBuilders(true);
    // An ASSERT inside the lambda only returns from the lambda, so a failing step ends that run
    // but not the test.
    auto run = [](Tarvo::media_source_like* source) {
        ASSERT_NE(source, nullptr);
        media_client client;
        client.attach(source);
        ASSERT_TRUE(client.wait("hang-up"));
        source->shutdown();
        ASSERT_TRUE(client.wait("shutdown"));
        source->destroy();
    };
    run(a->createMediaSource(&refusing));
    // b's source is created and run on another thread, so b's askers must record a thread other
    // than the test's.
    std::thread other([&] { run(b->createMediaSource(&factory)); });
    other.join();
    run(server.createMediaSource(&factory)); // no channel: totals only

    const auto reports = server.channels();
    ASSERT_EQ(reports.size(), 2u);
    // reports[0] is channel a and reports[1] is channel b.
    EXPECT_EQ(reports[0].name, "a");
    EXPECT_EQ(reports[0].counters.created, 1u);
    EXPECT_EQ(reports[0].counters.offered, 3u);
    EXPECT_EQ(reports[0].counters.unbuilt, 3u);
    EXPECT_EQ(reports[0].counters.delivered, 0u);
    // All of a's refused frames are charged to the "frame factory" step.
    EXPECT_EQ(reports[0].unbuilt_by, (std::map<std::string, std::uint64_t>{{"frame factory", 3}}));
    EXPECT_EQ(reports[0].askers, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(reports[1].name, "b");
    EXPECT_EQ(reports[1].counters.delivered, 3u);
    EXPECT_EQ(reports[1].counters.unbuilt, 0u);
    EXPECT_TRUE(reports[1].unbuilt_by.empty());
    ASSERT_EQ(reports[1].askers.size(), 1u);
    EXPECT_NE(reports[1].askers[0], std::this_thread::get_id());
    const auto total = server.counters();
    // The totals include all three sources: 9 offered, 3 from each, and 6 delivered, from b and
    // from the source with no channel.
    EXPECT_EQ(total.created, 3u);
    EXPECT_EQ(total.offered, 9u);
    EXPECT_EQ(total.delivered, 6u);
    EXPECT_EQ(total.unbuilt, 3u);
}

TEST_F(MediaServer, OptionsApplyToSourcesCreatedAfterwards)
{
    media_server server(Fast(1, frame_kind::grey));
    Tarvo::media_source_like* before = server.createMediaSource(&factory);
    // setOptions leaves the source created before it alone, so that source keeps grey frames and a
    // frame count of one.
    server.setOptions(Fast(2, frame_kind::bgr));
    EXPECT_EQ(server.options().kind, frame_kind::bgr);
    media_client a, b;
    a.attach(before);
    Tarvo::media_source_like* after = server.createMediaSource(&factory);
    b.attach(after);
    ASSERT_TRUE(a.wait("hang-up"));
    ASSERT_TRUE(b.wait("hang-up"));
    before->shutdown();
    after->shutdown();
    ASSERT_TRUE(a.wait("shutdown"));
    ASSERT_TRUE(b.wait("shutdown"));
    before->destroy();
    after->destroy();
    ASSERT_EQ(a.frames().size(), 1u);
    EXPECT_EQ(a.frames()[0].format, "FRAME/GREY");
    ASSERT_EQ(b.frames().size(), 2u);
    EXPECT_EQ(b.frames()[0].format, "FRAME/BGR");
    EXPECT_NE(a.frames()[0].ref, b.frames()[0].ref);
}

// A paced source keeps to its rate: five frames at 50 per second take at
// least four frame periods.
TEST_F(MediaServer, PacedSourceKeepsItsRate)
{
    media_source_options options = Fast(5);
    options.fps = 50;
    options.ts_step = 0; // derived from the rate
    media_server server(options);
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    const auto begin = std::chrono::steady_clock::now();
    client.attach(source);
    ASSERT_TRUE(client.wait("hang-up"));
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    source->destroy();
    // At 50 fps a period is 20 ms, and five frames span four periods, so at least 80 ms pass.
    EXPECT_GE(elapsed, 80ms);
    const auto frames = client.frames();
    ASSERT_EQ(frames.size(), 5u);
    // The derived step is 1,000,000 / 50 = 20,000 microseconds.
    EXPECT_EQ(frames[1].ts - frames[0].ts, 20'000u);
}

// With no start time set, frames are stamped from the system clock, which
// is what units compare alarm times against.
TEST_F(MediaServer, DefaultTimeStampsFollowTheSystemClock)
{
    media_source_options options = Fast(1);
    options.start_ts = 0;
    media_server server(options);
    media_client client;
    // now is read before the source exists, so the frame's stamp must be at or after it. The
    // 60-second upper bound allows for slow runs.
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    client.attach(source);
    ASSERT_TRUE(client.wait("hang-up"));
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    source->destroy();
    ASSERT_EQ(client.frames().size(), 1u);
    EXPECT_GE(client.frames()[0].ts, now);
    EXPECT_LT(client.frames()[0].ts, now + 60'000'000u);
}

TEST_F(MediaServer, DestroyFromInsideTheShutdownNoticeDoesNotDeadlock)
{
    media_server server(Fast(1));
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    // The client destroys the source from inside onMediaShutdown, on the source's own thread. The
    // test passes only if that call returns and the server counts every source destroyed.
    client.destroy_on_shutdown.store(source);
    client.attach(source);
    ASSERT_TRUE(client.wait("hang-up"));
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    ASSERT_TRUE(server.waitAllDestroyed(10s));
}

// An owner that destroys a running source (without shutdown) gets no
// notice or frame afterwards, and the source's thread is joined.
TEST_F(MediaServer, DestroyWhileRunningStopsEverything)
{
    media_source_options options = Fast(0);
    // Paced fast enough that frames are still flowing when destroy is called after the third.
    options.fps = 500;
    media_server server(options);
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    client.attach(source);
    ASSERT_TRUE(client.wait("frame", 3));
    source->destroy();
    // The event count sampled after destroy must not grow over the next 20 ms.
    const auto seen = client.events().size();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(client.events().size(), seen);
    EXPECT_EQ(client.count("shutdown"), 0u);
}

TEST_F(MediaServer, SecondStartupAndNullHandlerAreRefused)
{
    media_server server(Fast(1));
    media_client client;
    Tarvo::media_source_like* source = server.createMediaSource(&factory);
    // A null handler is refused, so the startup inside attach still counts as the first.
    source->startup(nullptr);
    client.attach(source);
    // The second startup is refused, so only one startup-done arrives.
    source->startup(&client);
    ASSERT_TRUE(client.wait("hang-up"));
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    source->destroy();
    EXPECT_EQ(client.count("startup-done"), 1u);
}

// Sources may outlive their server.
TEST_F(MediaServer, SourceOutlivesItsServer)
{
    media_client client;
    Tarvo::media_source_like* source = nullptr;
    {
        media_server server(Fast(2));
        // The server is gone before the source is even started.
        source = server.createMediaSource(&factory);
    }
    client.attach(source);
    ASSERT_TRUE(client.wait("hang-up"));
    source->shutdown();
    ASSERT_TRUE(client.wait("shutdown"));
    source->destroy();
    EXPECT_EQ(client.count("frame"), 2u);
}

} // namespace
