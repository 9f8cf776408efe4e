// A stand-in for the unit side of a live media source: consumer of its
// frames and handler of its notices. Records the notices in order (frames as
// "frame"), checks each frame while it is borrowed (list shape, format, time
// stamp, pixels) and can be slowed down or made to destroy the source from
// inside its shutdown notice.
#pragma once

#include "test_frame_factory.h"

#include "plenar_host/frame_kind.h"
#include "plenar_host/pattern_generator.h"
#include "tarvo/host/live_media_source_like.h"
#include "tarvo/host/media_consumer_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/host/media_source_like.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/mutex.h"
#include "tarvo/support/query_faces.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace plenar_host_testing {

// Implements both faces so one object can be passed to setMediaConsumer and to startup.
class media_client final : public Tarvo::media_consumer_like, public Tarvo::media_source_handler_like {
public:
    const void* queryConstLike(const char* n) const override { return Tarvo::Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Tarvo::Support::QueryFacesMutable(this, n, kFaces); }

    // Runs on the source's thread while the list is borrowed, so every field is copied out here.
    // Only data keeps a pointer into the frame, and the tests compare that pointer without reading
    // through it.
    void onMediaBlob(Tarvo::blob_like* list) override
    {
        frame_record record{};
        record.thread = std::this_thread::get_id();
        record.list_ts = list->getTs();
        record.list_format = list->getFormat();
        Tarvo::blob_like* frame = nullptr;
        // A list without a frame is still recorded, with zeroed fields and pattern_ok false.
        if (Tarvo::Support::BlobListFindFirst(list, Tarvo::Support::kBLOB_FRAME, &frame)) {
            record.ts = frame->getTs();
            record.format = frame->getFormat();
            record.ref = frame->getRef();
            test_frame_view view{};
            // When ViewTestFrame fails, data stays null and pattern_ok stays false.
            if (ViewTestFrame(frame, &view)) {
                record.data = view.data;
                record.pattern_ok = CheckPattern(view, frame->getFormat());
            }
        }
        // The sleep comes before the record is added, so a waiter sees the frame only after the
        // delay, and the source's thread is held for that long.
        if (delay_per_frame.count() > 0)
            std::this_thread::sleep_for(delay_per_frame);
        add("frame", record);
    }
    void onMediaStartupDone(Tarvo::like* source) override { notice("startup-done", source); }
    void onMediaStartupFail(Tarvo::like* source, int reason) override
    {
        // The reason is stored before the notice, so a waiter woken by "startup-fail" reads it.
        last_reason.store(reason);
        notice("startup-fail", source);
    }
    void onMediaHangUp(Tarvo::like* source) override { notice("hang-up", source); }
    void onMediaShutdown(Tarvo::like* source) override
    {
        notice("shutdown", source);
        // exchange clears the pointer, so the source is destroyed at most once, from inside its
        // own shutdown notice.
        if (Tarvo::media_source_like* doomed = destroy_on_shutdown.exchange(nullptr))
            doomed->destroy();
    }

    struct frame_record {
        std::thread::id thread;
        std::uint64_t list_ts = 0, ts = 0;
        std::string list_format, format, ref;
        const std::uint8_t* data = nullptr;
        bool pattern_ok = false;
    };

    // Attaches this client to `source` and starts it.
    void attach(Tarvo::media_source_like* source)
    {
        // The consumer is set before startup so frames sent right after startup have somewhere to
        // go.
        auto* live = static_cast<Tarvo::live_media_source_like*>(source->queryLike("live_media_source_like"));
        live->setMediaConsumer(this);
        source->startup(this);
    }

    std::vector<std::string> events() const
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        return mEvents;
    }
    std::vector<frame_record> frames() const
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        return mFrames;
    }
    std::vector<Tarvo::like*> sources() const
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        return mSources;
    }
    std::vector<std::thread::id> noticeThreads() const
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        return mThreads;
    }
    std::size_t count(const std::string& event) const
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        return countOf(event);
    }
    bool wait(const std::string& event, std::size_t n = 1, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // The deadline is fixed once, so spurious wakes don't extend the wait. After a timeout the
        // count is checked once more. For example, wait("frame", 3) returns true as soon as the
        // third "frame" event is recorded.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Tarvo::Support::mutex_lock lock(mMutex);
        while (countOf(event) < n) {
            if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout)
                return countOf(event) >= n;
        }
        return true;
    }

    std::chrono::milliseconds delay_per_frame{0};
    std::atomic<int> last_reason{0};
    std::atomic<Tarvo::media_source_like*> destroy_on_shutdown{nullptr};

private:
    // Expects byte b of row y to equal the first byte plus b / bpp + y; for example, with a first
    // byte of 10, row 1 byte 2 of a grey frame must be 13. For BGR, bpp is 3 and every stride byte
    // is checked, so the three bytes of a pixel share one value. Other formats check only width
    // bytes per row of the first plane.
    static bool CheckPattern(const test_frame_view& view, const char* format)
    {
        const unsigned bpp = std::strcmp(format, "FRAME/BGR") == 0 ? 3 : 1;
        const unsigned rowBytes = bpp == 3 ? view.stride : view.width;
        for (unsigned y = 0; y < view.height; ++y) {
            for (unsigned b = 0; b < rowBytes; ++b) {
                // The index is unknown here; compare against the first pixel.
                const std::uint8_t expected = static_cast<std::uint8_t>(view.data[0] + b / bpp + y);
                if (view.data[y * view.stride + b] != expected)
                    return false;
            }
        }
        return true;
    }

    // A linear count over every event recorded so far; callers must hold mMutex.
    std::size_t countOf(const std::string& event) const TARVO_REQUIRES(mMutex)
    {
        std::size_t n = 0;
        for (const auto& e : mEvents)
            n += e == event ? 1 : 0;
        return n;
    }

    // Notifies after unlocking, and wakes all waiters, since each may be waiting for a different
    // event.
    void notice(const char* event, Tarvo::like* source)
    {
        {
            Tarvo::Support::mutex_lock lock(mMutex);
            mEvents.emplace_back(event);
            mSources.push_back(source);
            mThreads.push_back(std::this_thread::get_id());
        }
        mChanged.notify_all();
    }
    // Frames add nothing to mSources or mThreads, so those vectors line up with the notices only,
    // not with mEvents.
    void add(const char* event, const frame_record& record)
    {
        {
            Tarvo::Support::mutex_lock lock(mMutex);
            mEvents.emplace_back(event);
            mFrames.push_back(record);
        }
        mChanged.notify_all();
    }

    mutable Tarvo::Support::mutex mMutex;
    Tarvo::Support::condition_variable mChanged;
    std::vector<std::string> mEvents TARVO_GUARDED_BY(mMutex);
    std::vector<frame_record> mFrames TARVO_GUARDED_BY(mMutex);
    std::vector<Tarvo::like*> mSources TARVO_GUARDED_BY(mMutex);
    std::vector<std::thread::id> mThreads TARVO_GUARDED_BY(mMutex);

    // "like" answers the consumer face.
    static constexpr Tarvo::Support::face_entry<media_client> kFaces[] = {
        {"media_consumer_like", &Tarvo::Support::face_of<media_client, Tarvo::media_consumer_like>},
        {"media_source_handler_like", &Tarvo::Support::face_of<media_client, Tarvo::media_source_handler_like>},
        {"like", &Tarvo::Support::face_of<media_client, Tarvo::media_consumer_like>},
    };
};

} // namespace plenar_host_testing
