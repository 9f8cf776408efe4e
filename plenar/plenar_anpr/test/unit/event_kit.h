// Test kit for the unit's event emission: real grey frames made with the
// frame factory, hand-made tracks and scenes, and a consumer that records
// what each event list holds.
#pragma once

#include "tarvo/anpr_scene_like.h"
#include "tarvo/anpr_track_like.h"
#include "tarvo/blob_list_like.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/scene_consumer_like.h"
#include "tarvo/support/anpr_unit/track/vrp_track.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/video_frame_factory_like.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace unit_testing {

using Tarvo::Support::blob_ptr;
using Tarvo::Support::destroyable_ptr;
using Tarvo::Support::AnprUnit::vrp_static;
using Tarvo::Support::AnprUnit::vrp_track;

// A 64 x 48 grey frame with time stamp `ts` and reference text `ref`.
inline blob_ptr MakeFrame(std::uint64_t ts, const char* ref = "cam")
{
    destroyable_ptr<Tarvo::destroyable_like> owner(Tarvo::Support::BlobCreateVideoFrameFactory());
    auto* factory = static_cast<Tarvo::video_frame_factory_like*>(owner->queryLike("video_frame_factory_like"));
    destroyable_ptr<Tarvo::blob_builder_like> builder(factory->createPlanarVideoFrameBuilder(ts, ref, "FRAME/GREY"));
    auto* luma = static_cast<Tarvo::planar_y_video_frame_builder_like*>(
        builder->queryLike("planar_y_video_frame_builder_like"));
    EXPECT_EQ(luma->setupLuma(64, 48), 0);
    std::uint16_t stride = 0;
    std::uint8_t* pixels = luma->allocBufferY(&stride);
    EXPECT_NE(pixels, nullptr);
    if (pixels != nullptr)
        std::memset(pixels, 128, std::size_t{stride} * 48);
    return blob_ptr::adopt(builder->build());
}

inline vrp_static Sighting(std::uint64_t ts)
{
    vrp_static o{};
    o.ts = ts;
    o.id = 7;
    o.weight = 200;
    o.quad = {{{10, 20}, {50, 22}, {52, 40}, {8, 38}}};
    std::wcsncpy(o.text, L"A123BC", vrp_static::kTextLength - 1);
    return o;
}

// A final track seen from `first` to `last` (µs), with `frame` as its best frame.
inline vrp_track Track(std::uint64_t first, std::uint64_t last, blob_ptr frame)
{
    vrp_track t;
    t.frame = std::move(frame);
    t.text = L"A123BC";
    t.confidence = 90;
    t.primary.push_back(Sighting(first));
    if (last != first)
        t.primary.push_back(Sighting(last));
    t.stat = 5;
    return t;
}

// What one event list held.
struct event_record {
    std::vector<std::string> formats; // of the list items, in order
    std::uint64_t ts = 0;             // of the list
    std::uint64_t frame_ts = 0;       // of the frame in the list
    std::vector<std::string> alarms;  // of the track blob
    int engine_stat = -1;             // of the scene blob
};

inline event_record Describe(Tarvo::blob_like* list)
{
    event_record r;
    r.ts = list->getTs();
    destroyable_ptr<Tarvo::blob_reader_like> reader(list->createReader());
    auto* items = reader ? static_cast<Tarvo::blob_list_reader_like*>(reader->queryLike("blob_list_reader_like")) : nullptr;
    if (items == nullptr) {
        ADD_FAILURE() << "an event is not a list";
        return r;
    }
    while (items->moveNext()) {
        Tarvo::blob_like* item = items->getCurrent();
        r.formats.emplace_back(item->getFormat());
        if (r.formats.back().rfind("FRAME", 0) == 0)
            r.frame_ts = item->getTs();
        Tarvo::blob_reader_like* itemReader = item->createReader();
        if (itemReader == nullptr)
            continue;
        if (auto* track = static_cast<Tarvo::anpr_track_reader_like*>(itemReader->queryLike("anpr_track_reader_like"))) {
            destroyable_ptr<Tarvo::alarm_enumerator_like> alarms(track->getAlarms());
            while (alarms && alarms->moveNext())
                r.alarms.emplace_back(alarms->getCurrent());
        }
        if (auto* scene = static_cast<Tarvo::anpr_scene_reader_like*>(itemReader->queryLike("anpr_scene_reader_like")))
            r.engine_stat = scene->getEngineStat();
        itemReader->destroy();
    }
    return r;
}

// A scene and track consumer that records every event; `onEvent`, when set,
// runs after recording (and may throw).
class recording_consumer final : public Tarvo::track_consumer_like, public Tarvo::scene_consumer_like {
public:
    const void* queryConstLike(const char*) const override { return nullptr; }
    void* queryLike(const char*) override { return nullptr; }

    void onTrack(Tarvo::blob_like* list) override
    {
        tracks.push_back(Describe(list));
        if (keep)
            kept.emplace_back(list);
        if (onEvent)
            onEvent();
    }
    void onScene(Tarvo::blob_like* list) override
    {
        scenes.push_back(Describe(list));
        if (keep)
            kept.emplace_back(list);
        if (onEvent)
            onEvent();
    }

    std::vector<event_record> tracks;
    std::vector<event_record> scenes;
    bool keep = false;
    std::vector<blob_ptr> kept;
    std::function<void()> onEvent;
};

} // namespace unit_testing
