// Sources building frames with the SDK's own video frame factory, as they do
// for a real unit: the planar frames come out with the engine image as their
// pixel store, written in place by the source.
#include "media_client.h"

#include "plenar_host/media_server.h"
#include "plenar_host/pattern_generator.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/rask_image_reader_like.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/destroyable_ptr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using plenar_host::frame_kind;
using plenar_host::media_server;
using plenar_host::media_source_options;

// Reads each frame through the factory's own reader interfaces while it is
// borrowed.
class reading_client final : public Tarvo::media_consumer_like, public Tarvo::media_source_handler_like {
public:
    // Answers no face by name.
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }

    // Runs during the borrow; the reader is created, used and destroyed inside this call.
    void onMediaBlob(Tarvo::blob_like* list) override
    {
        Tarvo::blob_like* frame = nullptr;
        seen row{};
        if (Tarvo::Support::BlobListFindFirst(list, "FRAME", &frame)) {
            row.format = frame->getFormat();
            Tarvo::blob_reader_like* reader = frame->createReader();
            if (reader != nullptr) {
                // The test expects planar frames to answer this face and BGR frames not to, which
                // leaves planar false for BGR.
                auto* y = static_cast<Tarvo::planar_y_video_frame_reader_like*>(reader->queryLike("planar_y_video_frame_reader_like"));
                auto* image = static_cast<Tarvo::rask_image_reader_like*>(reader->queryLike("rask_image_reader_like"));
                if (y != nullptr) {
                    row.planar = true;
                    row.width = y->getWidth();
                    row.height = y->getHeight();
                    row.pattern = true;
                    // Checks luma byte x of row r against the first byte plus x + r. It reads
                    // width bytes per row through the stride, so with a width of 30 the padding
                    // bytes are skipped.
                    for (unsigned r = 0; r < row.height; ++r)
                        for (unsigned x = 0; x < row.width; ++x)
                            row.pattern = row.pattern && y->getBufferY()[r * y->getStrideY() + x] ==
                                                             static_cast<std::uint8_t>(y->getBufferY()[0] + x + r);
                }
                // image is true only when the reader exposes a non-null engine image.
                row.image = image != nullptr && image->getRaskImage() != nullptr;
                reader->destroy();
            }
        }
        // Locked because the test thread reads frames.
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(row);
    }
    void onMediaStartupDone(Tarvo::like*) override {}
    void onMediaStartupFail(Tarvo::like*, int) override {}
    void onMediaHangUp(Tarvo::like*) override {}
    void onMediaShutdown(Tarvo::like*) override {}

    struct seen {
        std::string format;
        bool planar = false, image = false, pattern = false;
        unsigned width = 0, height = 0;
    };
    std::mutex mutex;
    std::vector<seen> frames;
};

TEST(MediaServerRealFactory, BuildsEveryKindWithTheSdkFactory)
{
    // destroyable_ptr destroys the factory when the test ends.
    Tarvo::Support::destroyable_ptr<Tarvo::destroyable_like> factoryObject(Tarvo::Support::BlobCreateVideoFrameFactory());
    ASSERT_TRUE(factoryObject);
    // The factory is used through its video_frame_factory_like face, the same interface a real
    // unit would hand to the server.
    auto* factory = static_cast<Tarvo::video_frame_factory_like*>(factoryObject->queryLike("video_frame_factory_like"));
    ASSERT_NE(factory, nullptr);

    struct row {
        frame_kind kind;
        const char* format;
        bool planar;
    };
    const row rows[] = {
        {frame_kind::grey, "FRAME/GREY", true},
        {frame_kind::i420, "FRAME/I420", true},
        {frame_kind::nv12, "FRAME/NV12", true},
        {frame_kind::bgr, "FRAME/BGR", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.format);
        media_source_options options;
        options.width = 30; // not a multiple of 4: the luma stride is padded
        options.height = 20;
        options.kind = r.kind;
        options.fps = 0;
        options.frames = 3;
        media_server server(options);
        reading_client client;
        Tarvo::media_source_like* source = server.createMediaSource(factory);
        ASSERT_NE(source, nullptr);
        // The consumer is set before startup so all three frames can be delivered.
        static_cast<Tarvo::live_media_source_like*>(source->queryLike("live_media_source_like"))->setMediaConsumer(&client);
        source->startup(&client);
        // The predicate waits until this single source has hung up after its three frames.
        ASSERT_TRUE(server.waitFor([](const plenar_host::media_counters& n, std::uint64_t) { return n.hung_up == 1; }, 0, 10s));
        // The order is shutdown, waiting until it is counted, then destroy, so destroy never runs
        // while shutdown is still in progress.
        source->shutdown();
        ASSERT_TRUE(server.waitShutDown(1, 10s));
        source->destroy();

        EXPECT_EQ(server.counters().delivered, 3u);
        EXPECT_EQ(server.counters().refused, 0u);
        std::lock_guard<std::mutex> lock(client.mutex);
        ASSERT_EQ(client.frames.size(), 3u);
        for (const auto& seen : client.frames) {
            EXPECT_EQ(seen.format, r.format);
            EXPECT_EQ(seen.planar, r.planar);
            // Planar frames must carry an engine image and BGR frames must not.
            EXPECT_EQ(seen.image, r.planar);
            if (r.planar) {
                EXPECT_EQ(seen.width, 30u);
                EXPECT_EQ(seen.height, 20u);
                // The pattern check passing through the padded stride shows the source wrote in
                // place into the factory's planes.
                EXPECT_TRUE(seen.pattern);
            }
        }
    }
}

} // namespace
