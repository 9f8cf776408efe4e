/*
 * Hands out live media sources and lets a driver steer and watch them through one shared state.
 * Every source gets a fresh serial, a copy of the current options and a pointer to that state.
 * Channel faces send creation down the same path with a channel name, so the counters are also
 * kept per channel. Sources write the counters into the shared state. The wait methods block on
 * its condition variable until a predicate holds or a deadline passes. hangUpAll reaches the
 * sources only through weak links, so sources already destroyed are skipped.
 */
#include "plenar_host/media_server.h"

#include "live_media_source.h"
#include "media_server_state.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <algorithm>
#include <exception>

namespace plenar_host {

namespace {

using Tarvo::Support::kLOG_DEBUG;
using Tarvo::Support::kLOG_ERROR;
using Tarvo::Support::kLOG_WARNING;

// Both names resolve to the same media_server_like face, so a query for the base "like" also gets
// the server interface.
constexpr Tarvo::Support::face_entry<media_server> kMediaServerFaces[] = {
    {"media_server_like", &Tarvo::Support::face_of<media_server, Tarvo::media_server_like>},
    {"like", &Tarvo::Support::face_of<media_server, Tarvo::media_server_like>},
};

} // namespace

// A per-channel view of the server. It creates sources the same way, but they are counted under
// its name as well as in the totals.
class media_server::channel_face final : public Tarvo::media_server_like {
public:
    channel_face(media_server& server, std::string name) : mServer(server), mName(std::move(name)) {}

    const void* queryConstLike(const char* name) const override
    {
        return Tarvo::Support::QueryFaces(this, name, kFaces);
    }
    void* queryLike(const char* name) override { return Tarvo::Support::QueryFacesMutable(this, name, kFaces); }
    Tarvo::media_source_like* createMediaSource(Tarvo::video_frame_factory_like* factory) override
    {
        return mServer.create(factory, mName);
    }

private:
    static constexpr Tarvo::Support::face_entry<channel_face> kFaces[] = {
        {"media_server_like", &Tarvo::Support::face_of<channel_face, Tarvo::media_server_like>},
        {"like", &Tarvo::Support::face_of<channel_face, Tarvo::media_server_like>},
    };

    media_server& mServer;
    const std::string mName;
};

media_server::media_server(media_source_options options)
    : mState(std::make_shared<media_server_state>(std::move(options)))
{
}

media_server::~media_server() = default;

const void* media_server::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kMediaServerFaces);
}

void* media_server::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kMediaServerFaces);
}

Tarvo::media_source_like* media_server::createMediaSource(Tarvo::video_frame_factory_like* factory)
{
    return create(factory, {});
}

// One face is made per name and then cached in mChannels, so asking for "cam1" twice returns the
// same pointer for as long as the server lives.
Tarvo::media_server_like* media_server::channel(const std::string& name)
{
    std::unique_ptr<channel_face>& face = mChannels[name];
    if (!face)
        face = std::make_unique<channel_face>(*this, name);
    return face.get();
}

// The reports are copied under the lock, so the caller can read them without racing the sources'
// threads.
std::vector<media_channel_report> media_server::channels() const
{
    std::vector<media_channel_report> reports;
    Tarvo::Support::mutex_lock lock(mState->mutex);
    for (const auto& [name, c] : mState->channels)
        reports.push_back({name, c.counters, c.unbuilt_by, c.askers});
    return reports;
}

Tarvo::media_source_like* media_server::create(Tarvo::video_frame_factory_like* factory, const std::string& channel)
{
    if (factory == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (factory)");
        return nullptr;
    }
    try {
        media_source_options options;
        unsigned serial = 0;
        {
            Tarvo::Support::mutex_lock lock(mState->mutex);
            // The refusal budget: after refuseCreate(2), the next two calls fail and later calls
            // succeed. kAlways is never decremented, so that refusal lasts until refuseCreate is
            // called again. A refused call counts nothing and uses no serial.
            if (mState->refuse != 0) {
                if (mState->refuse != kAlways)
                    --mState->refuse;
                TARVO_LOG(kLOG_WARNING, "fail: createMediaSource refused");
                return nullptr;
            }
            // The options and the serial are taken under one lock. Serials start at 1 and are
            // never reused.
            options = mState->options;
            serial = mState->next_serial++;
            // Records each distinct thread that asked for a source on this channel, in order of
            // first ask. Unnamed creations record nothing.
            if (!channel.empty()) {
                auto& askers = mState->channels[channel].askers;
                if (std::find(askers.begin(), askers.end(), std::this_thread::get_id()) == askers.end())
                    askers.push_back(std::this_thread::get_id());
            }
        }
        auto* source = new live_media_source(mState, factory, std::move(options), serial, channel);
        {
            Tarvo::Support::mutex_lock lock(mState->mutex);
            auto& sources = mState->sources;
            // Links to destroyed cores are pruned on each creation, so the list does not grow with
            // sources already gone.
            sources.erase(std::remove_if(sources.begin(), sources.end(), [](const auto& s) { return s.expired(); }),
                          sources.end());
            sources.push_back(source->core());
        }
        // Created is counted only after the source is registered, so waitAllDestroyed compares
        // destroyed against sources that really exist.
        mState->count(&media_counters::created, channel);
        TARVO_LOG(kLOG_DEBUG, "done: createMediaSource (source:%u)", serial);
        return source;
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
        return nullptr;
    }
}

// Only sources created afterwards see the new options, because create copies them.
void media_server::setOptions(media_source_options options)
{
    Tarvo::Support::mutex_lock lock(mState->mutex);
    mState->options = std::move(options);
}

media_source_options media_server::options() const
{
    Tarvo::Support::mutex_lock lock(mState->mutex);
    return mState->options;
}

// A count of zero lifts the refusal.
void media_server::refuseCreate(std::size_t count)
{
    Tarvo::Support::mutex_lock lock(mState->mutex);
    mState->refuse = count;
}

// The cores are gathered under the lock but asked to hang up after it is released. The shared
// pointers keep each core alive during the call even if its shell is destroyed meanwhile.
void media_server::hangUpAll()
{
    std::vector<std::shared_ptr<source_core>> live;
    {
        Tarvo::Support::mutex_lock lock(mState->mutex);
        for (const auto& weak : mState->sources) {
            if (auto core = weak.lock())
                live.push_back(std::move(core));
        }
    }
    for (const auto& core : live)
        core->requestHangUp();
}

media_counters media_server::counters() const
{
    Tarvo::Support::mutex_lock lock(mState->mutex);
    return mState->counters;
}

// The predicate is checked under the lock and checked once more at timeout, so a change landing
// right at the deadline still counts. Spurious wakes just loop. Example: waitDelivered(5, 100ms)
// returns true as soon as delivered reaches 5.
bool media_server::waitFor(bool (*done)(const media_counters&, std::uint64_t), std::uint64_t n,
                           std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Tarvo::Support::mutex_lock lock(mState->mutex);
    while (!done(mState->counters, n)) {
        if (mState->changed.wait_until(lock, deadline) == std::cv_status::timeout)
            return done(mState->counters, n);
    }
    return true;
}

bool media_server::waitDelivered(std::uint64_t n, std::chrono::milliseconds timeout) const
{
    return waitFor([](const media_counters& c, std::uint64_t k) { return c.delivered >= k; }, n, timeout);
}

bool media_server::waitEnded(std::uint64_t n, std::chrono::milliseconds timeout) const
{
    return waitFor([](const media_counters& c, std::uint64_t k) { return c.ended >= k; }, n, timeout);
}

bool media_server::waitShutDown(std::uint64_t n, std::chrono::milliseconds timeout) const
{
    return waitFor([](const media_counters& c, std::uint64_t k) { return c.shut_down >= k; }, n, timeout);
}

// Also true at once when nothing was created, since 0 equals 0.
bool media_server::waitAllDestroyed(std::chrono::milliseconds timeout) const
{
    return waitFor([](const media_counters& c, std::uint64_t) { return c.destroyed == c.created; }, 0, timeout);
}

} // namespace plenar_host
