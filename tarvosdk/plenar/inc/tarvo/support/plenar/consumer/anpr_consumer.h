// anpr_track_consumer_unit: the base of every unit that works on plate
// tracks (make/model, seat-belt). On top of unit_base it
//
// - takes the track reports of an ANPR track producer through onTrack and
//   queues each as a data task, dropping the oldest queued report when the
//   data queue is full, so the newest always gets a place;
// - links itself to a producer and to the host's statistics collector from
//   the link set the host hands to `link`;
// - reports "queue":[offered, dropped] through its statistics provider `S`
//   (a queue_stats_provider naming the unit type).
//
// A consumer never unsubscribes: it must not be destroyed while a producer
// it subscribed to can still emit. The host stops and destroys producers
// before their consumers.
//
// Threads: onTrack runs on the producer's worker, concurrently with this
// unit's worker; the abort of a dropped report runs there too. link and
// collectStats run on host threads. The counters are relaxed atomics.
//
// Slot order of the primary table after unit_base's: onTrack, link,
// collectStats.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/set_like.h"
#include "tarvo/stats_collector_like.h"
#include "tarvo/stats_provider_like.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/plenar/unit_base.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/anpr_track_producer_like.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace Tarvo::Support {

// Capacities and idle period of every track consumer unit.
inline constexpr std::uint8_t kConsumerConfQueueLimit = 2;
inline constexpr std::uint8_t kConsumerDataQueueLimit = 8;
inline constexpr std::uint32_t kConsumerIdlePeriodMs = 0;

template <class S>
class anpr_track_consumer_unit : public unit_base,
                                 public Tarvo::track_consumer_like,
                                 public Tarvo::stats_provider_like,
                                 public Tarvo::rx_pad_provider_like {
public:
    explicit anpr_track_consumer_unit(const char* name)
        : unit_base(name, kConsumerConfQueueLimit, kConsumerDataQueueLimit, kConsumerIdlePeriodMs), mStats(name)
    {
    }

    // "track_consumer_like", "stats_provider_like", "rx_pad_provider_like",
    // then "unit_like", "destroyable_like", "like" (the unit).
    const void* queryConstLike(const char* name) const override { return QueryFaces(this, name, kFaces); }
    void* queryLike(const char* name) override { return QueryFacesMutable(this, name, kFaces); }

    // Takes one reference for the queued task. A null report is ignored.
    void onTrack(Tarvo::blob_like* track) override
    {
        if (track == nullptr) {
            TARVO_LOG(kLOG_WARNING, "[%s] fail: kS_INVALID_PARAMS (track)", getName());
            return;
        }
        AtInterfaceBoundary(TARVO_LOG_SITE, [&] {
            auto dropped = pushData(std::make_shared<data_task>(track));
            noteOffered(track->getTs());
            if (dropped) {
                noteDropped();
                dropped->abort(*this);
            }
        });
    }

    // True when the producer or the collector took this unit.
    bool link(Tarvo::set_like* set) override
    {
        return AtInterfaceBoundary(TARVO_LOG_SITE, false, [&] { return linkTo(set); });
    }

    void collectStats(Tarvo::stats_collector_like& collector) override
    {
        AtInterfaceBoundary(TARVO_LOG_SITE, [&] {
            mStats.setQueue(offeredCount(), droppedCount());
            mStats.collectStats(collector);
        });
    }

private:
    bool linkTo(Tarvo::set_like* set)
    {
        if (set == nullptr) {
            TARVO_LOG_AS("link", kLOG_ERROR, "[%s] fail: kS_INVALID_PARAMS (set)", getName());
            return false;
        }
        bool linked = false;
        auto* producer = static_cast<Tarvo::anpr_track_producer_like*>(set->get("anpr_track_producer_like"));
        if (producer != nullptr &&
            producer->setupAnprTrackProducer(static_cast<Tarvo::track_consumer_like*>(this))) {
            TARVO_LOG_AS("link", kLOG_DEBUG, "[%s] done: setupAnprTrackProducer", getName());
            linked = true;
        }
        auto* collector = static_cast<Tarvo::stats_collector_like*>(set->get("stats_collector_like"));
        if (collector != nullptr) {
            if (collector->setupStatsCollector(static_cast<Tarvo::stats_provider_like*>(this))) {
                TARVO_LOG_AS("link", kLOG_DEBUG, "[%s] done: setupStatsCollector", getName());
                linked = true;
            } else {
                TARVO_LOG_AS("link", kLOG_WARNING, "[%s] fail: setupStatsCollector", getName());
            }
        }
        return linked;
    }

    using self = anpr_track_consumer_unit;
    static constexpr face_entry<self> kFaces[] = {
        {"track_consumer_like", &face_of<self, Tarvo::track_consumer_like>},
        {"stats_provider_like", &face_of<self, Tarvo::stats_provider_like>},
        {"rx_pad_provider_like", &face_of<self, Tarvo::rx_pad_provider_like>},
        {"unit_like", &face_of<self, Tarvo::unit_like>},
        {"destroyable_like", &face_of<self, Tarvo::unit_like>},
        {"like", &face_of<self, Tarvo::unit_like>},
    };

    S mStats;
};

} // namespace Tarvo::Support
