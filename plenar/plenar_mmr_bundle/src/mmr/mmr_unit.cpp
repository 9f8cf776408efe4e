// mmr_unit: the make/model unit (see mmr_unit.h for what it does).
//
// Ownership: the host owns the unit from Unit__Create to destroy(). The unit
// owns its worker and queued reports (unit_base), its configuration, its
// make/model track factory and its recogniser handle (released with
// ObelRls). Its consumers are only called, never owned: they subscribe
// through setupAnprTrackProducer and must outlive the unit's emissions.
//
// Threads: host threads create, link, set up, start, stop and destroy the
// unit and subscribe consumers; the producer's worker queues reports through
// onTrack; this unit's worker analyses them with the recogniser, which no
// other thread touches, and emits to the consumers without holding a lock.
//
// Slot order of the primary table after the query operations:
// setupAnprTrackProducer, getTxPads, doDataWork, destructor.
#include "tarvo/support/mmr/mmr_unit.h"

#include "mmr_track_work.h"

#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/mmr_track_like.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/log.h"
#include "tarvo/support/mmr/mmr_json.h"
#include "tarvo/support/mmr/mmr_stats.h"
#include "tarvo/support/plenar/consumer/anpr_consumer.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/plenar/likeset.h"
#include "tarvo/support/plenar/method_call.h"
#include "tarvo/support/plenar/obel_error_record.h"
#include "tarvo/support/plenar/obel_modules.h"
#include "tarvo/support/plenar/observable.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/tx_pad_provider_like.h"

#include "rask/array.h"
#include "rask/mmr.h"

#include <exception>
#include <memory>
#include <new>

namespace Tarvo::Support::Mmr {

namespace {

struct obel_release {
    void operator()(obel_object_s* object) const noexcept { ObelRls(object); }
};
using recogniser_ptr = std::unique_ptr<obel_object_s, obel_release>;

// Loads module "mmr" and opens the recogniser on the configured devices;
// null (logged) when it cannot be opened.
recogniser_ptr _T_open_recogniser(const unit_conf& conf)
{
    ObelModules__Load(MMR_MODULE_NAME);
    obel_error_record error;
    recogniser_ptr recogniser(MmrOpen(nullptr, 0, conf.engines.data(), conf.engines.size(), 0,
                                      _G_Rask_stderr_logger, error.get()));
    if (recogniser)
        TARVO_LOG_AS("mmr_unit", kLOG_DEBUG, "done: MmrOpen");
    else
        TARVO_LOG_AS("mmr_unit", kLOG_ERROR, "fail: MmrOpen (%s)", error.message());
    return recogniser;
}

} // namespace

class mmr_unit final : public Tarvo::anpr_track_producer_like,
                       public anpr_track_consumer_unit<stats_provider>,
                       public Tarvo::tx_pad_provider_like {
public:
    // Throws std::exception when the unit cannot be built.
    mmr_unit(const char* name, const unit_conf& conf)
        : anpr_track_consumer_unit(name)
        , mConf(conf)
        , mTxPads{{"anpr_track_producer_like", static_cast<Tarvo::unit_like*>(this)}}
        , mTrackFactory(BlobCreateMmrTrackFactory())
        , mTrackFactoryFace(mTrackFactory
                                ? static_cast<Tarvo::mmr_track_factory_like*>(
                                      mTrackFactory->queryLike("mmr_track_factory_like"))
                                : nullptr)
    {
        if (mTrackFactoryFace == nullptr)
            throw std::bad_alloc();
        mRecogniser = _T_open_recogniser(mConf);
    }

    const void* queryConstLike(const char* name) const override { return QueryFaces(this, name, kFaces); }
    void* queryLike(const char* name) override { return QueryFacesMutable(this, name, kFaces); }

    // Always true; a null consumer changes nothing.
    bool setupAnprTrackProducer(Tarvo::track_consumer_like* consumer) override
    {
        TARVO_LOG(kLOG_DEBUG, "exec");
        if (consumer == nullptr) {
            TARVO_LOG(kLOG_WARNING, "fail: handler is not provided");
            return true;
        }
        AtInterfaceBoundary(TARVO_LOG_SITE, [&] {
            mConsumers.subscribe(method_call(consumer, &Tarvo::track_consumer_like::onTrack));
            TARVO_LOG_AS("setupAnprTrackProducer", kLOG_DEBUG, "done");
        });
        return true;
    }

    Tarvo::set_like* getTxPads() override { return &mTxPads; }

    // Every report taken from the queue reaches the consumers once: enriched,
    // or unchanged when it cannot or need not be analysed. An exception a
    // consumer throws goes to the worker loop, which logs it.
    void doDataWork(data_task& task) override
    {
        blob_ptr enriched;
        try {
            enriched = MmrTrack__Analyse(task.blob(), mRecogniser.get(), *mTrackFactoryFace);
        } catch (const mmr_exception&) {
            mConsumers.emit(task.blob());
            return;
        }
        mConsumers.emit(enriched.get());
    }

    ~mmr_unit() override
    {
        TARVO_LOG(kLOG_DEBUG, "exec");
        mTrackFactory.reset();
        TARVO_LOG(kLOG_DEBUG, "done");
    }

private:
    static constexpr face_entry<mmr_unit> kFaces[] = {
        {"anpr_track_producer_like", &face_of<mmr_unit, Tarvo::anpr_track_producer_like>},
        {"tx_pad_provider_like", &face_of<mmr_unit, Tarvo::tx_pad_provider_like>},
        {"track_consumer_like", &face_of<mmr_unit, Tarvo::track_consumer_like>},
        {"stats_provider_like", &face_of<mmr_unit, Tarvo::stats_provider_like>},
        {"rx_pad_provider_like", &face_of<mmr_unit, Tarvo::rx_pad_provider_like>},
        {"unit_like", &face_of<mmr_unit, Tarvo::unit_like>},
        {"destroyable_like", &face_of<mmr_unit, Tarvo::unit_like>},
        {"like", &face_of<mmr_unit, Tarvo::unit_like>},
    };

    const unit_conf mConf; // the minimum confidences are kept, not applied
    likeset mTxPads;
    destroyable_ptr<Tarvo::destroyable_like> mTrackFactory;
    Tarvo::mmr_track_factory_like* const mTrackFactoryFace;
    observable<void(Tarvo::blob_like*)> mConsumers;
    recogniser_ptr mRecogniser; // null when it could not be opened
};

Tarvo::unit_like* Unit__Create(const char* name, const char* conf) noexcept
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (name == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (name)");
        return nullptr;
    }
    return AtInterfaceBoundary(TARVO_LOG_SITE, static_cast<Tarvo::unit_like*>(nullptr), [&]() -> Tarvo::unit_like* {
        unit_conf unitConf;
        if (!Json__UnpackConf(&unitConf, conf)) {
            TARVO_LOG_AS("Unit__Create", kLOG_ERROR, "fail: Json__UnpackConf");
            return nullptr;
        }
        TARVO_LOG_AS("Unit__Create", kLOG_DEBUG, "done: Json__UnpackConf");
        auto* unit = new mmr_unit(name, unitConf);
        TARVO_LOG_AS("Unit__Create", kLOG_DEBUG, "done: unit (name:%s)", name);
        return static_cast<Tarvo::unit_like*>(unit);
    });
}

} // namespace Tarvo::Support::Mmr
