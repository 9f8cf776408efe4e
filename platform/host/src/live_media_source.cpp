/*
 * A media source that runs on its own thread. live_media_source is the face handed to the owner,
 * while source_core, shared between it and the thread, holds the flags, timing and notice logic.
 * startup launches run, which sends one start-up notice and delivers frames on a fixed schedule
 * until shutdown, hang-up, end of stream or abandonment; unless abandoned, it then sends a
 * shutdown notice. shutdown and destroy set flags that wake the thread through mWake. Each frame
 * is built with WriteFrame and wrapped in a blob list for the consumer, and every outcome is
 * counted per channel in the shared media_server_state.
 */
#include "live_media_source.h"

#include "frame_writer.h"
#include "media_server_state.h"
#include "plenar_host/pattern_generator.h"
#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <system_error>

namespace plenar_host {

namespace {

using Tarvo::Support::kLOG_DEBUG;
using Tarvo::Support::kLOG_ERROR;
using Tarvo::Support::kLOG_WARNING;

constexpr std::uint64_t kDefaultTsStep = 40000; // 25 frames per second

std::uint64_t NowMicros() noexcept
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

std::uint64_t TsStep(const media_source_options& options) noexcept
{
    // An explicit ts_step wins, then one derived from fps (30 fps gives round(1e6 / 30) = 33333
    // microseconds), then the default.
    if (options.ts_step != 0)
        return options.ts_step;
    if (options.fps > 0)
        return static_cast<std::uint64_t>(std::llround(1e6 / options.fps));
    return kDefaultTsStep;
}

// A single generator shared by every source whose options name none.
pattern_generator gPattern;

// destroyable_like and like both resolve to the media_source_like face.
constexpr Tarvo::Support::face_entry<live_media_source> kSourceFaces[] = {
    {"media_source_like", &Tarvo::Support::face_of<live_media_source, Tarvo::media_source_like>},
    {"destroyable_like", &Tarvo::Support::face_of<live_media_source, Tarvo::media_source_like>},
    {"live_media_source_like", &Tarvo::Support::face_of<live_media_source, Tarvo::live_media_source_like>},
    {"like", &Tarvo::Support::face_of<live_media_source, Tarvo::media_source_like>},
};

} // namespace

// --- source_core ------------------------------------------------------------

source_core::source_core(std::shared_ptr<media_server_state> server, Tarvo::video_frame_factory_like* factory,
                         media_source_options options, unsigned serial, std::string channel, Tarvo::like* identity)
    : mServer(std::move(server)),
      mFactory(factory),
      mOptions(std::move(options)),
      mSerial(serial),
      mChannel(std::move(channel)),
      mIdentity(identity)
{
}

source_core::~source_core()
{
    // The ended seam runs when the last holder of the core lets go, which may be the source's
    // thread after destroy.
    if (mOptions.seams && mOptions.seams->ended)
        mOptions.seams->ended();
}

void source_core::setConsumer(Tarvo::media_consumer_like* consumer)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    mConsumer = consumer;
}

// Only the first call succeeds; any later startup is refused, even after the run has ended.
bool source_core::begin(Tarvo::media_source_handler_like* handler)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    if (mStarted)
        return false;
    mStarted = true;
    mHandler = handler;
    return true;
}

// flag names which of the three request flags to set, so shutdown, hang-up and abandon share one
// wake path.
void source_core::request(bool source_core::*flag)
{
    // Taken first: once the flag is seen, the source's thread may end the
    // source (and this core with it), so nothing here touches the core
    // after the mutex is released — hence the wake under the lock.
    const std::shared_ptr<const source_seams> seams = mOptions.seams;
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        this->*flag = true;
        if (seams && seams->waking)
            seams->waking();
        mWake.notify_all();
    }
    if (seams && seams->requested)
        seams->requested();
}

void source_core::requestShutdown()
{
    request(&source_core::mShutdown);
}

void source_core::requestHangUp()
{
    request(&source_core::mHangUp);
}

void source_core::abandon()
{
    request(&source_core::mAbandoned);
}

source_core::wake source_core::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    // The loop tolerates spurious wakeups. Set flags are reported in priority order: abandoned
    // before shutdown, and shutdown before hang-up.
    while (!(mAbandoned || mShutdown || mHangUp)) {
        if (mWake.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    }
    if (mAbandoned)
        return wake::abandoned;
    if (mShutdown)
        return wake::shutdown;
    if (mHangUp)
        return wake::hang_up;
    return wake::deadline;
}

bool source_core::sleepNotice(const notice_fault& fault, bool shutdownCuts)
{
    const auto deadline = std::chrono::steady_clock::now() + fault.delay;
    Tarvo::Support::mutex_lock lock(mMutex);
    // Waits for the notice's delay. Abandonment always cuts the wait short, but shutdown does so
    // only when shutdownCuts is set; the result is false only when abandoned.
    while (!(mAbandoned || (shutdownCuts && mShutdown))) {
        if (mWake.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    }
    return !mAbandoned;
}

Tarvo::media_source_handler_like* source_core::handlerFor(const notice_fault& fault)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    // A notice marked lost gets no handler, so it is neither sent nor counted.
    if (mAbandoned || fault.lost)
        return nullptr;
    return mHandler;
}

bool source_core::waitShutdownRequest()
{
    Tarvo::Support::mutex_lock lock(mMutex);
    // Waits with no deadline; only abandon or shutdown ends the wait.
    while (!(mAbandoned || mShutdown))
        mWake.wait(lock);
    return !mAbandoned;
}

void source_core::run() noexcept
{
    // Start-up: exactly one notice, whatever is asked meanwhile (a shutdown
    // before the start-up notice is answered after it).
    if (!sleepNotice(mOptions.startup_notice, false))
        return;
    // Counters count notices really sent; a lost notice is not counted.
    if (mOptions.startup_fail_reason) {
        if (auto* handler = handlerFor(mOptions.startup_notice)) {
            handler->onMediaStartupFail(mIdentity, *mOptions.startup_fail_reason);
            mServer->count(&media_counters::startup_failed, mChannel);
        }
        return; // no other notice follows a start-up failure
    }
    if (auto* handler = handlerFor(mOptions.startup_notice)) {
        handler->onMediaStartupDone(mIdentity);
        mServer->count(&media_counters::started, mChannel);
    }

    // A start_ts of zero means the first timestamp is taken from the wall clock.
    const std::uint64_t firstTs = mOptions.start_ts != 0 ? mOptions.start_ts : NowMicros();
    const std::uint64_t tsStep = TsStep(mOptions);
    const bool paced = mOptions.fps > 0;
    // Only paced runs have a period. Unpaced runs aim every frame at the origin, which has already
    // passed, so frames go out back to back while the flags are still checked between them.
    const auto period = paced ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(1.0 / mOptions.fps))
                              : std::chrono::steady_clock::duration::zero();
    const auto origin = std::chrono::steady_clock::now();

    for (std::uint64_t index = 0;; ++index) {
        // Deadlines are counted from the origin, so a slow consumer makes
        // the source catch up instead of drifting.
        const auto deadline = paced ? origin + period * static_cast<std::int64_t>(index) : origin;
        const wake why = waitUntil(deadline);
        if (why == wake::abandoned)
            return;
        if (why == wake::shutdown)
            break;
        // With hang_up_after set to 5, indices 0 to 4 are delivered and index 5 hangs up.
        const bool hangUpNow = why == wake::hang_up || (mOptions.hang_up_after && index >= *mOptions.hang_up_after);
        // A frames value of 0 means no end. With frames 3, indices 0, 1 and 2 are delivered and
        // index 3 is the end.
        const bool atEnd = mOptions.frames != 0 && index >= mOptions.frames;
        if (atEnd)
            mServer->count(&media_counters::ended, mChannel);
        // A hang-up, whether requested or scheduled, takes precedence over waiting at the end.
        // Either path waits for a shutdown request before the shutdown notice.
        if (hangUpNow || (atEnd && mOptions.at_end == end_of_stream::hang_up)) {
            if (!hangUp())
                return;
            break;
        }
        if (atEnd) {
            if (!waitShutdownRequest())
                return;
            break;
        }
        // Example: a firstTs of 1000000 with a step of 40000 stamps index 2 at 1080000.
        deliver(index, firstTs + index * tsStep);
    }
    sendShutdown();
}

bool source_core::hangUp()
{
    // A shutdown during the delay makes the hang-up moot: the stream stops
    // either way and the shutdown notice follows.
    if (!sleepNotice(mOptions.hang_up_notice, true))
        return false;
    // A shutdown that arrived during the delay suppresses the hang-up notice.
    bool shutdownFirst = false;
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        shutdownFirst = mShutdown;
    }
    if (!shutdownFirst) {
        if (auto* handler = handlerFor(mOptions.hang_up_notice)) {
            handler->onMediaHangUp(mIdentity);
            mServer->count(&media_counters::hung_up, mChannel);
        }
    }
    return waitShutdownRequest();
}

void source_core::sendShutdown()
{
    if (!sleepNotice(mOptions.shutdown_notice, false))
        return;
    if (auto* handler = handlerFor(mOptions.shutdown_notice)) {
        handler->onMediaShutdown(mIdentity);
        mServer->count(&media_counters::shut_down, mChannel);
    }
}

void source_core::deliver(std::uint64_t index, std::uint64_t ts)
{
    // Every attempt counts as offered, followed by exactly one of refused, the unbuilt count or
    // delivered.
    mServer->count(&media_counters::offered, mChannel);
    Tarvo::media_consumer_like* consumer = nullptr;
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        consumer = mConsumer;
    }
    if (consumer == nullptr) {
        mServer->count(&media_counters::refused, mChannel);
        return;
    }

    char ref[48];
    // For example, serial 2 and index 7 give "src2/7"; the buffer fits the widest unsigned and
    // 64-bit values.
    std::snprintf(ref, sizeof ref, "src%u/%llu", mSerial, static_cast<unsigned long long>(index));
    frame_generator& generator = mOptions.generator ? *mOptions.generator : gPattern;
    const char* refusedStep = nullptr;
    Tarvo::blob_like* frame =
        WriteFrame(*mFactory, {mOptions.kind, mOptions.width, mOptions.height, index, ts, ref}, generator, &refusedStep);
    if (frame == nullptr) {
        mServer->countUnbuilt(mChannel, refusedStep);
        return;
    }
    Tarvo::blob_like* list = Tarvo::Support::BlobListCreate(ts, frame, nullptr, nullptr);
    frame->release(); // the list holds its own reference
    if (list == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: BlobListCreate (ts:%llu)", static_cast<unsigned long long>(ts));
        mServer->count(&media_counters::refused, mChannel);
        return;
    }
    // The consumer is called without the core's lock, and this reference to the list is released
    // after the call returns.
    consumer->onMediaBlob(list);
    list->release();
    mServer->count(&media_counters::delivered, mChannel);
}

// --- live_media_source ------------------------------------------------------

live_media_source::live_media_source(std::shared_ptr<media_server_state> server,
                                     Tarvo::video_frame_factory_like* factory, media_source_options options,
                                     unsigned serial, std::string channel)
    : mServer(server),
      mCore(std::make_shared<source_core>(std::move(server), factory, std::move(options), serial, std::move(channel),
                                          static_cast<Tarvo::media_source_like*>(this)))
{
}

// By the time this runs, destroy has joined or detached the thread; destroying a joinable
// std::thread would call std::terminate.
live_media_source::~live_media_source() = default;

const void* live_media_source::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kSourceFaces);
}

void* live_media_source::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kSourceFaces);
}

void live_media_source::setMediaConsumer(Tarvo::media_consumer_like* consumer)
{
    mCore->setConsumer(consumer);
}

void live_media_source::startup(Tarvo::media_source_handler_like* handler)
{
    if (handler == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (handler)");
        return;
    }
    // A second startup is refused and logged, and the handler gets no notice for it.
    if (!mCore->begin(handler)) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_OPERATION (source:%u)", mCore->serial());
        return;
    }
    try {
        // The lambda holds its own shared reference to the core, so the core stays alive while the
        // thread runs even after the source is gone.
        mThread = std::thread([core = mCore] { core->run(); });
    } catch (const std::exception& e) {
        // Without a thread the source cannot run; the owner still gets its
        // one start-up notice, on this thread.
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
        handler->onMediaStartupFail(static_cast<Tarvo::media_source_like*>(this), -1);
        mServer->count(&media_counters::startup_failed, mCore->channel());
        return;
    }
    TARVO_LOG(kLOG_DEBUG, "done: startup (source:%u)", mCore->serial());
}

void live_media_source::shutdown()
{
    mCore->requestShutdown();
}

void live_media_source::destroy()
{
    // Abandoning wakes every wait in the core and suppresses any further notices, so the thread
    // ends soon after.
    mCore->abandon();
    if (mThread.joinable()) {
        if (mThread.get_id() == std::this_thread::get_id())
            mThread.detach(); // destroyed from its own notice: the thread ends on its own, holding the core
        else
            mThread.join();
    }
    // Counted before the delete, since nothing may touch this object after delete this.
    mServer->count(&media_counters::destroyed, mCore->channel());
    delete this;
}

} // namespace plenar_host
