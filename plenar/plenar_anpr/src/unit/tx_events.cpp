// Scene and track events of an ANPR unit and the matching of tracks against
// the pending alarms (see tx_events.h).
#include "tx_events.h"

#include "tarvo/support/anpr_unit/blob/vrpb_scene_create.h"
#include "tarvo/support/anpr_unit/blob/vrpb_track_create.h"
#include "tarvo/support/anpr_unit/track/vrp_scene.h"
#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/log.h"
#include "tarvo/support/anpr_unit/unit_conf.h"

#include <exception>
#include <string>
#include <utility>

namespace Tarvo::Support::AnprUnit {

namespace {

constexpr const char* kFunction = "txEvents";

// Emits one scene, or logs why it cannot.
void _T_tx_scene(std::uint64_t key, engine_scene& scene, blob_observers& observers)
{
    // The adapter no longer held this frame, so the scene has nothing to travel with; it is
    // skipped and only logged at debug level.
    if (!scene.frame) {
        TARVO_LOG_AS(kFunction, kLOG_DEBUG, "fail: found plate on expired image (ts:%lu)", key);
        return;
    }
    // Moved out, so the scene's frame reference is dropped when this function returns.
    const blob_ptr frame = std::move(scene.frame);
    const std::uint64_t ts = frame->getTs();
    // A null reference is passed on as an empty string.
    const char* ref = frame->getRef();

    vrp_scene record;
    record.items = std::move(scene.items);
    record.stat = scene.stat;
    record.engine_ref = scene.engine_ref;
    const blob_ptr blob = blob_ptr::adopt(Blob__CreateAnprScene(ts, ref != nullptr ? ref : "", std::move(record)));
    if (!blob) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: Blob__CreateAnprScene (ts:%lu)", ts);
        return;
    }
    // The list holds the scene blob and then its frame; the null ends the arguments.
    const blob_ptr list = blob_ptr::adopt(BlobListCreate(ts, blob.get(), frame.get(), nullptr));
    if (!list) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: BlobListCreate (ts:%lu)", ts);
        return;
    }
    // The list exists only during the emit; the local references are dropped on return.
    observers.emit(list.get());
}

void _T_tx_track(vrp_track& track, const alarm_table& alarms, std::uint8_t activation, blob_observers& observers)
{
    // Matched first, so the alarm texts are already in the track when it is moved into its blob.
    MatchAlarms(track, alarms, activation);

    // The frame travels beside the track blob in the list, not inside it.
    const blob_ptr frame = std::move(track.frame);
    // The alarms have already been appended, but a track without a frame is not emitted.
    if (!frame) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: kS_INVALID_PARAMS (track-frame)");
        return;
    }
    const std::uint64_t ts = frame->getTs();
    const blob_ptr blob = blob_ptr::adopt(Blob__CreateAnprTrack(ts, std::move(track)));
    // A failed blob or list creation ends this track without a log line.
    if (!blob)
        return;
    const blob_ptr list = blob_ptr::adopt(BlobListCreate(ts, blob.get(), frame.get(), nullptr));
    if (!list)
        return;
    observers.emit(list.get());
}

// The earliest and latest observation of a track; false without any.
bool _T_track_span(const vrp_track& track, std::uint64_t& first, std::uint64_t& last)
{
    bool any = false;
    for (const auto* items : {&track.primary, &track.secondary}) {
        if (items->empty())
            continue;
        // Both lists are in time order.
        const std::uint64_t front = items->front().ts;
        const std::uint64_t back = items->back().ts;
        // Example: primary spans 10..50 and secondary 5..40, giving first 5 and last 50.
        first = any && first < front ? first : front;
        last = any && last > back ? last : back;
        any = true;
    }
    return any;
}

} // namespace

void MatchAlarms(vrp_track& track, const alarm_table& alarms, std::uint8_t activation)
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (!_T_track_span(track, first, last))
        return;
    for (const auto& [text, a] : alarms.entries()) {
        // Strict overlap: a track [100, 200] does not match an alarm [200, 300], because 200 < 200
        // is false.
        if (first < a.end_ts && a.begin_ts < last) {
            track.alarms.push_back(text);
            TARVO_LOG_AS(kFunction, kLOG_DEBUG, "done: match-alarm (alarm:[%s, %lu, %lu], track:[%lu, %lu])",
                         text.c_str(), a.begin_ts, a.end_ts, first, last);
        } else if (activation == kActivationAlarm) {
            TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: match-alarm (alarm:[%s, %lu, %lu], track:[%lu, %lu]) %s",
                         text.c_str(), a.begin_ts, a.end_ts, first, last,
                         last < a.begin_ts ? "track-left" : "track-right");
        }
    }
}

void TxEvents(engine_scenes&& scenes, engine_tracks&& tracks, const alarm_table& alarms,
              std::uint8_t activation, blob_observers& scene_observers, blob_observers& track_observers) noexcept
{
    // Taken over: whatever happens below, the frames go with these.
    engine_scenes ownScenes = std::move(scenes);
    // Owning locals are destroyed when this function ends, so their frames are released even when
    // emission is cut short.
    engine_tracks ownTracks = std::move(tracks);

    // A consumer's exception ends that one scene or track, never the rest.
    for (auto& entry : ownScenes)
        AtInterfaceBoundary(TARVO_LOG_SITE_AS(kFunction),
                            [&] { _T_tx_scene(entry.first, entry.second, scene_observers); });
    // Tracks go out only after every scene was handed over.
    for (auto& track : ownTracks)
        AtInterfaceBoundary(TARVO_LOG_SITE_AS(kFunction),
                            [&] { _T_tx_track(track, alarms, activation, track_observers); });
}

} // namespace Tarvo::Support::AnprUnit
