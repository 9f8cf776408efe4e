// The host's media server: hands every ANPR unit that asks a live source of
// synthetic video. Each source builds its frames with the frame factory the
// unit passes to createMediaSource — the pixels are written straight into
// the buffers the factory's builders hand out — wraps each frame in a blob
// list and delivers it through the unit's onMediaBlob on the source's own
// thread, at the configured rate, for the configured number of frames.
//
// Ownership: the unit owns each source from createMediaSource to its
// destroy(); the server keeps only weak links to the sources (to hang them
// up on request) and shared counters, so sources may outlive the server and
// the server may outlive its sources.
//
// Relied-on effects kept by every source: after startup exactly one start-up
// notice (done or failure); frames only between start-up done and the
// shutdown notice; after shutdown, onMediaShutdown. No source calls into a
// unit while holding a lock, and destroy() joins the source's thread.
//
// Thread-safe: any thread may call any operation.
#pragma once

#include "plenar_host/media_counters.h"
#include "plenar_host/media_source_options.h"
#include "tarvo/host/media_server_like.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plenar_host {

class media_server_state;

// What the sources created through one channel did (media_server::channel).
struct media_channel_report {
    std::string name;
    media_counters counters;
    std::map<std::string, std::uint64_t> unbuilt_by; // frames not built, by the step refused
    std::vector<std::thread::id> askers;             // threads that asked for the channel's sources
};

class media_server final : public Tarvo::media_server_like {
public:
    static constexpr std::size_t kAlways = SIZE_MAX;

    explicit media_server(media_source_options options = {});
    media_server(const media_server&) = delete;
    media_server& operator=(const media_server&) = delete;
    ~media_server();

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // A new, not yet started source, or null: for a null factory, or while
    // the server is told to refuse.
    Tarvo::media_source_like* createMediaSource(Tarvo::video_frame_factory_like* factory) override;

    void setOptions(media_source_options options);
    media_source_options options() const;
    // The next `count` createMediaSource calls answer null (kAlways: every
    // call from now on; 0: none).
    void refuseCreate(std::size_t count);

    // Asks every running source to hang up now (a lost stream).
    void hangUpAll();

    // A face of this server for one user (a unit), by name: its sources are
    // the server's like any other and are counted under the name as well,
    // with the thread that asked for each (a unit asks from its own worker).
    // The same name gives the same face, which lives as long as the server.
    // Control thread, before the face is handed out.
    Tarvo::media_server_like* channel(const std::string& name);
    // Every channel that created a source, by name.
    std::vector<media_channel_report> channels() const;

    media_counters counters() const;
    // True once the counters satisfy `done`; false when the time-out passed.
    bool waitFor(bool (*done)(const media_counters&, std::uint64_t), std::uint64_t n,
                 std::chrono::milliseconds timeout) const;
    // Shorthands for waitFor.
    bool waitDelivered(std::uint64_t n, std::chrono::milliseconds timeout) const;
    bool waitEnded(std::uint64_t n, std::chrono::milliseconds timeout) const;
    bool waitShutDown(std::uint64_t n, std::chrono::milliseconds timeout) const;
    // Every source handed out has been destroyed.
    bool waitAllDestroyed(std::chrono::milliseconds timeout) const;

private:
    class channel_face;

    Tarvo::media_source_like* create(Tarvo::video_frame_factory_like* factory, const std::string& channel);

    std::shared_ptr<media_server_state> mState;
    std::map<std::string, std::unique_ptr<channel_face>> mChannels; // changed by channel() only
};

} // namespace plenar_host
