// sbr_unit: the seat-belt unit. It takes the track reports of an ANPR track
// producer (an ANPR unit, or a make/model unit that republishes tracks),
// and for every final track of a vehicle moving down the image runs the
// seat-belt detector on the track's frame and republishes the track as a
// new list with a "VSR/TRACK" blob added: one seat for each front seat whose
// confidence reaches the configured minimum. Every other report it takes
// from its queue is republished unchanged.
//
// Ownership: the host owns the unit from Unit__Create to destroy(). The unit
// owns its detector (and through it the recogniser), its configuration and
// its consumer list; it holds a reference to each queued report. Consumers
// are not owned: they outlive the unit's emits (observable.h).
//
// Threads: setup actions and the per-track work run on the unit's worker,
// one at a time, so the configuration needs no lock. Consumers are called
// on the worker; setupAnprTrackProducer runs on host threads, safely
// against an emit in flight.
#include "sbr_unit_create.h"

#include "sbr_seats.h"
#include "sbr_stats.h"

#include "blob/vsr_track_blob.h"
#include "rask/array.h"
#include "tarvo/anpr_states.h"
#include "tarvo/anpr_track_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/errors.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/plenar/consumer/anpr_consumer.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/plenar/likeset.h"
#include "tarvo/support/plenar/method_call.h"
#include "tarvo/support/plenar/observable.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/support/sbr/sbr_detector.h"
#include "tarvo/support/sbr/sbr_json.h"
#include "tarvo/tx_pad_provider_like.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace Tarvo::Support::SbrBundle {

namespace {

// A track report the unit cannot or need not analyse: it is passed on
// unchanged.
class sbr_exception final : public std::exception {
public:
    const char* what() const noexcept override { return "sbr_exception"; }
};

bool _T_same_device(const rask_dnnconf_t& a, const rask_dnnconf_t& b) noexcept
{
    return a.dev_type == b.dev_type && a.dev_order == b.dev_order && a.caps_count == b.caps_count &&
           a.fp16 == b.fp16 && a.int8 == b.int8 && a.enabled == b.enabled;
}

bool _T_same_devices(const std::vector<rask_dnnconf_t>& a, const std::vector<rask_dnnconf_t>& b) noexcept
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), _T_same_device);
}

bool _T_same_contrast(const clahe_conf& a, const clahe_conf& b) noexcept
{
    return a.enabled == b.enabled && a.clip_limit == b.clip_limit && a.grid_w == b.grid_w && a.grid_h == b.grid_h;
}

// Views a frame's luma plane as the recogniser's 2-D byte array. The
// detector only reads through it.
rask_Array_t _T_luma_array(const Tarvo::planar_y_video_frame_reader_like& frame)
{
    const std::uint32_t sizes[2] = {frame.getHeight(), frame.getWidth()};
    const std::uint32_t steps[2] = {frame.getStrideY(), RaskELEMTYPEsizeof(RaskELEMTYPE_U8)};
    rask_arrparms_t parms{};
    if (RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW) < 0) {
        TARVO_LOG_AS("doDataWork2", kLOG_ERROR, "fail: RaskARRPARMS");
        throw sbr_exception();
    }
    rask_Array_t image{};
    if (RaskARRAYinit(&image, const_cast<std::uint8_t*>(frame.getBufferY()), &parms) < 0) {
        TARVO_LOG_AS("doDataWork2", kLOG_ERROR, "fail: RaskARRAYinit");
        throw sbr_exception();
    }
    return image;
}

class sbr_unit final : public Tarvo::anpr_track_producer_like,
                       public anpr_track_consumer_unit<stats_provider>,
                       public Tarvo::tx_pad_provider_like {
public:
    // Throws Tarvo::internal_error when the recogniser cannot be opened,
    // std::bad_alloc.
    sbr_unit(const char* name, const detector_conf& conf)
        : anpr_track_consumer_unit<stats_provider>(name)
        , mConf(conf)
        , mTxPads{{"anpr_track_producer_like", static_cast<Tarvo::unit_like*>(this)}}
        , mDetector(conf)
        , mCreationEngines(conf.engines)
        , mCreationContrast(conf.clahe)
    {
    }

    const void* queryConstLike(const char* name) const override
    {
        if (const void* face = QueryFaces(this, name, kFaces))
            return face;
        return anpr_track_consumer_unit<stats_provider>::queryConstLike(name);
    }
    void* queryLike(const char* name) override { return const_cast<void*>(std::as_const(*this).queryConstLike(name)); }

    // The primary table after the query operations: setupAnprTrackProducer,
    // destructor, getTxPads, doSetupWork, doDataWork.
    bool setupAnprTrackProducer(Tarvo::track_consumer_like* consumer) override
    {
        TARVO_LOG(kLOG_DEBUG, "exec");
        if (consumer == nullptr) {
            TARVO_LOG(kLOG_WARNING, "fail: handler is not provided");
            return true;
        }
        const bool subscribed = AtInterfaceBoundary(TARVO_LOG_SITE, false, [&] {
            mConsumers.subscribe(method_call(consumer, &Tarvo::track_consumer_like::onTrack), 0);
            return true;
        });
        if (!subscribed)
            return false;
        TARVO_LOG(kLOG_DEBUG, "done");
        return true;
    }

    ~sbr_unit() override { TARVO_LOG(kLOG_DEBUG, "done"); }

    Tarvo::set_like* getTxPads() override { return &mTxPads; }

protected:
    void doSetupWork(conf_task& task) override
    {
        TARVO_LOG(kLOG_DEBUG, "exec");
        detector_conf next;
        if (!Json__UnpackConf(&next, task.conf().c_str())) {
            TARVO_LOG(kLOG_WARNING, "[%s] fail: Json__UnpackConf", getName());
            answer(task, kS_INVALID_PARAMS);
            return;
        }
        warnCreationOnly(next);
        mConf = std::move(next);
        answer(task, kS_OK);
        TARVO_LOG(kLOG_DEBUG, "done");
    }

    void doDataWork(data_task& task) override
    {
        try {
            doDataWork2(task);
        } catch (const sbr_exception&) {
            mConsumers.emit(task.blob());
        }
    }

private:
    using self = sbr_unit;
    static constexpr face_entry<self> kFaces[] = {
        {"anpr_track_producer_like", &face_of<self, Tarvo::anpr_track_producer_like>},
        {"tx_pad_provider_like", &face_of<self, Tarvo::tx_pad_provider_like>},
    };

    void answer(conf_task& task, int stat)
    {
        async_result result(stat);
        task.handler()->onActionDone(identity(), &result);
    }

    // Devices and contrast are the detector's, fixed when the unit was
    // created; a setup that changes them is still accepted, so say that it
    // does not take effect.
    void warnCreationOnly(const detector_conf& next)
    {
        const bool engines = !_T_same_devices(next.engines, mCreationEngines);
        const bool contrast = !_T_same_contrast(next.clahe, mCreationContrast);
        if (engines || contrast)
            TARVO_LOG_AS("doSetupWork", kLOG_WARNING, "[%s] warn: %s take effect at creation only (kept as created)",
                         getName(), engines && contrast ? "engines, contrast" : engines ? "engines" : "contrast");
    }

    void doDataWork2(data_task& task)
    {
        blob_like* list = task.blob();
        blob_like* track = nullptr;
        blob_like* frame = nullptr;
        if (!BlobListFindLast(list, kBLOB_ANPR_TRACK, &track, kBLOB_FRAME, &frame)) {
            TARVO_LOG(kLOG_WARNING, "fail: BlobListFindLast (kBLOB_ANPR_TRACK, kBLOB_FRAME)");
            throw sbr_exception();
        }
        if (track == nullptr) {
            TARVO_LOG(kLOG_WARNING, "fail: BlobListFindLast (kBLOB_ANPR_TRACK)");
            throw sbr_exception();
        }
        if (frame == nullptr) {
            TARVO_LOG(kLOG_WARNING, "fail: BlobListFindLast (kBLOB_FRAME)");
            throw sbr_exception();
        }

        const destroyable_ptr<Tarvo::blob_reader_like> trackReader(track->createReader());
        auto* trackFace = trackReader ? static_cast<Tarvo::anpr_track_reader_like*>(
                                            trackReader->queryLike("anpr_track_reader_like"))
                                      : nullptr;
        if (trackFace == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_UNSUPPORTED (anpr_track_reader_like)");
            throw sbr_exception();
        }
        const int direction = trackFace->getDirection();
        if (direction != Tarvo::kAnprDirectionDown) {
            TARVO_LOG(kLOG_DEBUG, "fail: kS_UNSUPPORTED (dir:%u)", static_cast<unsigned>(direction));
            throw sbr_exception();
        }
        if (!Tarvo::AnprTrackIsFinal(trackFace->getStat()))
            throw sbr_exception();

        const destroyable_ptr<Tarvo::blob_reader_like> frameReader(frame->createReader());
        auto* frameFace = frameReader ? static_cast<Tarvo::planar_y_video_frame_reader_like*>(
                                            frameReader->queryLike("planar_y_video_frame_reader_like"))
                                      : nullptr;
        if (frameFace == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_UNSUPPORTED (planar_y_video_frame_reader_like)");
            throw sbr_exception();
        }
        Tarvo::quad2_i16 quad{};
        if (!trackFace->getQuad(frame->getTs(), &quad)) {
            TARVO_LOG(kLOG_ERROR, "fail: anpr_track_reader_like::getQuad");
            throw sbr_exception();
        }

        const rask_Array_t image = _T_luma_array(*frameFace);
        rask_sbr_seat_t left{};
        rask_sbr_seat_t right{};
        if (!mDetector.analyze(image, quad, left, right)) {
            TARVO_LOG(kLOG_ERROR, "fail: sbr_detector::analyze");
            throw sbr_exception();
        }
        TARVO_LOG(kLOG_DEBUG, "done: sbr-left:(%d, %f), sbr-right:(%d, %f)", left.status,
                  static_cast<double>(left.confidence), right.status, static_cast<double>(right.confidence));

        std::vector<vsr_seat> seats = SelectSeats(left, right, mConf.min_conf);
        if (seats.empty()) {
            TARVO_LOG(kLOG_WARNING, "fail: zero valid results");
            throw sbr_exception();
        }
        const blob_ptr result = blob_ptr::adopt(Blob__CreateVsrTrack(frame->getTs(), std::move(seats)));
        if (!result) {
            TARVO_LOG(kLOG_ERROR, "fail: build sbr-track");
            throw sbr_exception();
        }
        const blob_ptr out = blob_ptr::adopt(BlobListCreate(list->getTs(), list, result.get(), nullptr));
        if (!out) {
            TARVO_LOG(kLOG_ERROR, "fail: BlobListCreate");
            throw sbr_exception();
        }
        mConsumers.emit(out.get());
    }

    detector_conf mConf; // worker thread only; min_conf is read per track
    likeset mTxPads;
    observable<void(Tarvo::blob_like*)> mConsumers;
    sbr_detector mDetector;
    const std::vector<rask_dnnconf_t> mCreationEngines; // what the detector was built with
    const clahe_conf mCreationContrast;
};

} // namespace

Tarvo::unit_like* Unit__Create(const char* name, const char* conf)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    try {
        detector_conf unpacked;
        if (!Json__UnpackConf(&unpacked, conf)) {
            TARVO_LOG(kLOG_ERROR, "fail: Json__UnpackConf");
            return nullptr;
        }
        TARVO_LOG(kLOG_DEBUG, "done: Json__UnpackConf");
        try {
            auto* unit = new sbr_unit(name, unpacked);
            TARVO_LOG(kLOG_DEBUG, "done: unit (name:%s)", name);
            return static_cast<Tarvo::unit_like*>(unit);
        } catch (const Tarvo::generic_error&) {
            TARVO_LOG(kLOG_ERROR, "fail: name:%s", name);
            return nullptr;
        }
    } catch (...) {
        LogEscapedException(TARVO_LOG_SITE);
        return nullptr;
    }
}

} // namespace Tarvo::Support::SbrBundle
