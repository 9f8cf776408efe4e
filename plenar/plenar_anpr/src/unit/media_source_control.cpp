// The media source's state machine; its log lines carry the unit's function
// names: "doManyWork" for asking, "doMediaEventWork" for the notices.
#include "media_source_control.h"

#include "tarvo/host/live_media_source_like.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/log.h"


namespace Tarvo::Support::AnprUnit {

namespace {

constexpr const char* kOpen = "doManyWork";
constexpr const char* kNotice = "doMediaEventWork";

} // namespace

media_source_control::open_outcome media_source_control::openIfDue(Tarvo::media_server_like* server)
{
    if (mSource.load() != nullptr || !mRetry.due(clock::now()))
        return open_outcome::none_due;
    Tarvo::media_source_like* source =
        server == nullptr ? nullptr
                          : AtInterfaceBoundary(TARVO_LOG_SITE_AS(kOpen), static_cast<Tarvo::media_source_like*>(nullptr),
                                                [&] { return server->createMediaSource(mPeers.factory); });
    auto* live = source != nullptr
                     ? static_cast<Tarvo::live_media_source_like*>(source->queryLike("live_media_source_like"))
                     : nullptr;
    if (live == nullptr) {
        // No camera to be had (or one that cannot deliver frames): ask again
        // later instead of at once.
        if (source == nullptr) {
            TARVO_LOG_AS(kOpen, kLOG_ERROR, "fail: kS_FAILED (createMediaSource)");
        } else {
            TARVO_LOG_AS(kOpen, kLOG_ERROR, "fail: kS_UNSUPPORTED (live_media_source_like)");
            source->destroy();
        }
        retryLater(kOpen);
        return open_outcome::failed;
    }
    mSource.store(source);
    live->setMediaConsumer(mPeers.consumer);
    mState.store(kMediaStarting);
    source->startup(mPeers.handler);
    return open_outcome::opened;
}

std::optional<media_source_control::clock::time_point> media_source_control::waitLimit() const
{
    if (mSource.load() != nullptr)
        return std::nullopt;
    return mRetry.nextAttempt();
}

void media_source_control::apply(media_notice notice)
{
    TARVO_LOG_AS(kNotice, kLOG_INFO, "exec: event:%d", static_cast<int>(notice));
    switch (notice) {
    case media_notice::startup_done:
        mState.store(kMediaRunning);
        mRetry.succeeded();
        break;
    case media_notice::shutdown:
    case media_notice::startup_fail:
        mState.store(kMediaNone);
        if (Tarvo::media_source_like* source = mSource.exchange(nullptr))
            source->destroy();
        // A source that ran is replaced at once; one that could not start
        // is asked for again on the retry schedule.
        if (notice == media_notice::startup_fail)
            retryLater(kNotice);
        else
            mRetry.immediate();
        break;
    case media_notice::hang_up:
        mState.store(kMediaHungUp);
        if (Tarvo::media_source_like* source = mSource.load())
            source->shutdown();
        break;
    }
    TARVO_LOG_AS(kNotice, kLOG_DEBUG, "done");
}

bool media_source_control::windDown()
{
    Tarvo::media_source_like* source = mSource.load();
    if (source == nullptr)
        return false;
    if (!mShutdownAsked) {
        switch (mState.load()) {
        case kMediaRunning:
            source->shutdown();
            mShutdownAsked = true;
            break;
        case kMediaHungUp:
        case kMediaStarting:
            break; // its state is still to change: a hung-up source's shutdown is on its way
        default:
            mShutdownAsked = true; // only its release is waited for
            break;
        }
    }
    return true;
}

void media_source_control::retryLater(const char* function)
{
    const std::chrono::milliseconds delay = mRetry.failed(clock::now());
    TARVO_LOG_AS(function, kLOG_WARNING, "warn: retry media-source (delay:%lld ms)",
                 static_cast<long long>(delay.count()));
}

} // namespace Tarvo::Support::AnprUnit
