// MmrTrack__Analyse; see mmr_track_work.h. Each step is one function that
// either hands on what the next needs or logs and throws.
#include "mmr_track_work.h"

#include "tarvo/anpr_states.h"
#include "tarvo/anpr_track_like.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_formats.h"
#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/blob/blob_list_find.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/obel_error_record.h"

#include "rask/array.h"
#include "rask/mmr.h"

#include <algorithm>
#include <cstdint>

namespace Tarvo::Support::Mmr {

namespace {

// Name under which this file's log lines appear, through MMR_FAIL and the debug line in
// MmrTrack__Analyse.
constexpr char kWork[] = "doDataWork2";
// Fixed threshold handed to RaskMMRanalyze; the configured minimum confidences are not used in
// this file.
constexpr double kAnalyseThreshold = 0.5;
// The confidence published for an attribute that was not recognised.
constexpr float kNoConfidence = -1.0f;

// Logs, then throws, so the unit passes the report on unchanged. do/while(false) makes the macro a
// single statement inside an unbraced if.
#define MMR_FAIL(level, ...)                                                                                           \
    do {                                                                                                               \
        TARVO_LOG_AS(kWork, (level), __VA_ARGS__);                                                                     \
        throw mmr_exception();                                                                                         \
    } while (false)

// A typed face of a new reader of `blob`; the reader is ended with `owner`.
template <class Face>
Face* _T_reader_face(Tarvo::blob_like* blob, destroyable_ptr<Tarvo::blob_reader_like>& owner, const char* name)
{
    // The reader goes into the caller's owner before the face is queried, so it is ended even when
    // MMR_FAIL throws. A missing reader and a missing face fail with the same line.
    owner.reset(blob->createReader());
    Face* face = owner ? static_cast<Face*>(owner->queryLike(name)) : nullptr;
    if (face == nullptr)
        MMR_FAIL(kLOG_ERROR, "fail: kS_UNSUPPORTED (%s)", name);
    return face;
}

void _T_find(Tarvo::blob_like* report, Tarvo::blob_like*& track, Tarvo::blob_like*& frame)
{
    // Reset first so that anything the search does not find stays null. The three checks then log
    // which part was missing.
    track = nullptr;
    frame = nullptr;
    BlobListFindLast(report, kBLOB_ANPR_TRACK, &track, kBLOB_FRAME, &frame);
    if (track == nullptr && frame == nullptr)
        MMR_FAIL(kLOG_WARNING, "fail: BlobListFindLast (kBLOB_ANPR_TRACK, kBLOB_FRAME)");
    if (track == nullptr)
        MMR_FAIL(kLOG_WARNING, "fail: BlobListFindLast (kBLOB_ANPR_TRACK)");
    if (frame == nullptr)
        MMR_FAIL(kLOG_WARNING, "fail: BlobListFindLast (kBLOB_FRAME)");
}

// The plate's bounding rectangle from its corners (top left, top right,
// bottom right, bottom left).
rask_rect _T_plate_rect(const Tarvo::quad2_i16& quad)
{
    // Left is the smaller x of corners 0 and 3, top the smaller y of corners 0 and 1, right the
    // larger x of corners 1 and 2, bottom the larger y of corners 2 and 3. Example: corners
    // (10,20), (110,22), (112,50), (8,48) give 8, 20, 112, 50.
    const auto& p = quad.points;
    return rask_rect{std::min(p[0].x, p[3].x), std::min(p[0].y, p[1].y), std::max(p[1].x, p[2].x),
                     std::max(p[2].y, p[3].y)};
}

// The vehicle region of the luma plane, a view into the frame's pixels.
rask_Array_t _T_vehicle_view(const Tarvo::planar_y_video_frame_reader_like& frame, const rask_rect& vehicle)
{
    // Sizes are rows then columns. Steps are the luma row stride then one byte per element, so
    // padded rows are stepped over correctly.
    const std::uint32_t sizes[2] = {frame.getHeight(), frame.getWidth()};
    const std::uint32_t steps[2] = {frame.getStrideY(), RaskELEMTYPEsizeof(RaskELEMTYPE_U8)};
    rask_arrparms_t parms{};
    if (RaskARRPARMS(&parms, RaskELEMTYPE_U8, 2, sizes, steps, _G_Rask_HW_arrlo, RASK_ARR_F_VIEW) < 0)
        MMR_FAIL(kLOG_ERROR, "fail: RaskARRPARMS");
    rask_Array_t image{};
    // The library only reads through the view.
    if (RaskARRAYinit(&image, const_cast<std::uint8_t*>(frame.getBufferY()), &parms) < 0)
        MMR_FAIL(kLOG_ERROR, "fail: RaskARRAYinit");
    rask_Array_t region{};
    // region points into the frame reader's buffer, so it is valid only while that reader lives.
    if (RaskARRAYsliceroi(&region, &image, &vehicle) < 0)
        MMR_FAIL(kLOG_ERROR, "fail: RaskARRAYsliceroi");
    return region;
}

const char* _T_shown(const char* text)
{
    return text != nullptr ? text : "(null)";
}

float _T_confidence(const rask_mmr_attr& attr)
{
    // An attribute with no text is published with confidence -1, whatever the library left in it.
    return attr.text != nullptr ? attr.confidence : kNoConfidence;
}

blob_ptr _T_build_mmr_track(Tarvo::mmr_track_factory_like& factory, Tarvo::blob_like* frame,
                            const rask_mmr_attr& make, const rask_mmr_attr& model, const rask_mmr_attr& cls)
{
    // The new blob is stamped with the frame's time stamp and reference.
    destroyable_ptr<Tarvo::blob_builder_like> builder(
        factory.createMmrTrackBuilder(frame->getTs(), frame->getRef(), kBLOB_MMR_TRACK));
    auto* setup = builder ? static_cast<Tarvo::mmr_track_builder_like*>(builder->queryLike("mmr_track_builder_like"))
                          : nullptr;
    if (setup == nullptr)
        MMR_FAIL(kLOG_ERROR, "fail: kS_UNSUPPORTED (mmr_track_builder_like)");
    const int stat = setup->setup(make.text, model.text, cls.text, _T_confidence(make), _T_confidence(model),
                                  _T_confidence(cls));
    if (stat != Tarvo::kS_OK)
        MMR_FAIL(kLOG_ERROR, "fail: setup mmr-track (stat:%d)", stat);
    // build's result is adopted as the caller's one reference.
    blob_ptr blob = blob_ptr::adopt(builder->build());
    if (!blob)
        MMR_FAIL(kLOG_ERROR, "fail: build mmr-track");
    return blob;
}

} // namespace

blob_ptr MmrTrack__Analyse(Tarvo::blob_like* report, obel_object_s* recogniser, Tarvo::mmr_track_factory_like& factory)
{
    Tarvo::blob_like* trackBlob;
    Tarvo::blob_like* frameBlob;
    _T_find(report, trackBlob, frameBlob);

    destroyable_ptr<Tarvo::blob_reader_like> trackReader;
    auto* track = _T_reader_face<Tarvo::anpr_track_reader_like>(trackBlob, trackReader, "anpr_track_reader_like");
    // A report whose track has not ended is passed on without a log line.
    if (!Tarvo::AnprTrackIsFinal(track->getStat()))
        throw mmr_exception(); // a start report: only ended tracks are analysed

    destroyable_ptr<Tarvo::blob_reader_like> frameReader;
    auto* frame = _T_reader_face<Tarvo::planar_y_video_frame_reader_like>(frameBlob, frameReader,
                                                                          "planar_y_video_frame_reader_like");

    Tarvo::quad2_i16 quad{};
    // The plate corners are taken at the frame's own time stamp, so the plate and the pixels come
    // from the same moment.
    if (!track->getQuad(frameBlob->getTs(), &quad))
        MMR_FAIL(kLOG_ERROR, "fail: anpr_track_reader_like::getQuad");
    const rask_rect plate = _T_plate_rect(quad);

    const rask_size size{frame->getWidth(), frame->getHeight()};
    rask_rect vehicle{};
    if (RaskVehicleRectFromPlate(&vehicle, &plate, 0, 0, &size) == -1)
        MMR_FAIL(kLOG_ERROR, "fail: RaskVehicleRectFromPlate");
    // frameReader lives until this function returns, which keeps region's pixels valid through
    // RaskMMRanalyze.
    const rask_Array_t region = _T_vehicle_view(*frame, vehicle);

    rask_mmr_attr make{};
    rask_mmr_attr model{};
    rask_mmr_attr cls{};
    obel_error_record error;
    if (RaskMMRanalyze(recogniser, &region, &make, &model, &cls, error.get(), kAnalyseThreshold) < 0)
        MMR_FAIL(kLOG_ERROR, "fail: RaskMMRanalyze (%s)", error.message());
    TARVO_LOG_AS(kWork, kLOG_DEBUG, "done: make:(%s, %f), model:(%s, %f), class:(%s, %f)", _T_shown(make.text),
                 make.confidence, _T_shown(model.text), model.confidence, _T_shown(cls.text), cls.confidence);
    // The report is enriched if any one of make, model or class was recognised; only when all
    // three are missing is it passed on.
    if (make.text == nullptr && model.text == nullptr && cls.text == nullptr)
        throw mmr_exception(); // nothing recognised

    const blob_ptr mmrTrack = _T_build_mmr_track(factory, frameBlob, make, model, cls);
    // The new list holds the input report followed by the MMR/TRACK blob, stamped with the
    // report's time stamp. The argument list ends with nullptr.
    blob_ptr enriched = blob_ptr::adopt(BlobListCreate(report->getTs(), report, mmrTrack.get(), nullptr));
    if (!enriched)
        MMR_FAIL(kLOG_ERROR, "fail: BlobListCreate");
    return enriched;
}

} // namespace Tarvo::Support::Mmr
