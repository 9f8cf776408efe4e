// A producer of track reports standing in for an ANPR unit: consumers
// subscribe through setupAnprTrackProducer (once per consumer, as every
// producer does); emit delivers a report to each of them on the calling
// thread, as the ANPR unit does on its worker.
//
// Header only; a test that includes it links tarvo_plenar.
#pragma once

#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/support/plenar/method_call.h"
#include "tarvo/support/plenar/observable.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/track_consumer_like.h"

namespace plenar_testing {

class track_source final : public Tarvo::anpr_track_producer_like {
public:
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
    bool setupAnprTrackProducer(Tarvo::track_consumer_like* consumer) override;

    void emit(Tarvo::blob_like* report) { mConsumers.emit(report); }

private:
    Tarvo::Support::observable<void(Tarvo::blob_like*)> mConsumers;
};

inline constexpr Tarvo::Support::face_entry<track_source> kTrackSourceFaces[] = {
    {"anpr_track_producer_like", &Tarvo::Support::face_of<track_source, Tarvo::anpr_track_producer_like>},
    {"like", &Tarvo::Support::face_of<track_source, Tarvo::anpr_track_producer_like>},
};

inline const void* track_source::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kTrackSourceFaces);
}

inline void* track_source::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kTrackSourceFaces);
}

inline bool track_source::setupAnprTrackProducer(Tarvo::track_consumer_like* consumer)
{
    if (consumer != nullptr)
        mConsumers.subscribe(Tarvo::Support::method_call(consumer, &Tarvo::track_consumer_like::onTrack));
    return true;
}

} // namespace plenar_testing
