// The adapter's analysis call: one frame through the recogniser, and what
// the recogniser then holds as results into scenes and tracks.
//
// References: the adapter makes one user data per frame (holding the frame)
// and drops its own reference right after the recogniser took the frame; the
// recogniser keeps copies for its results. An ensemble is released, and every
// fetched result record given back, on every path, exceptions included.
#include "tarvo/support/anpr_unit/engine/engine.h"

#include "kept_frames.h"
#include "result_unpacker.h"

#include "rask/kov.h"
#include "tarvo/support/anpr_unit/track/spec_udata.h"
#include "tarvo/support/log.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace Tarvo::Support::AnprUnit {
namespace {

constexpr const char* kAnalyze = "analyze";
constexpr const char* kUnpack = "unpackEnsemble";
// Results fetched from an ensemble at a time.
constexpr std::int64_t kBatch = 128;

// An error record with the text buffer it points at.
struct error_record {
    error_record() = default;
    error_record(const error_record&) = delete;
    error_record& operator=(const error_record&) = delete;

    char text[OBEL_ERROR_TEXT_SIZE] = "";
    obel_error error{0, 0, OBEL_ERROR_TEXT_SIZE, text};
};

// Looks operation (iface, method) of `object` up for one call. The error
// text is cleared first, so a failure logs its own text and never one left
// by an earlier call.
template <class Fn>
Fn _T_op(obel_object_s* object, std::uint16_t iface, std::uint16_t method, obel_binding& binding,
         obel_error& error) noexcept
{
    error.text[0] = '\0';
    const obel_opdesc desc = OBEL_OPDESC(iface, method);
    const obel_opstub* stub = ObelLookupoporstub(object, &desc, &binding);
    if (stub == nullptr) {
        std::snprintf(error.text, error.capacity, "no operation %u of interface 0x%X", unsigned{method},
                      unsigned{iface});
        return nullptr;
    }
    return reinterpret_cast<Fn>(stub->op);
}

// The adapter's own reference to a user data.
struct udata_releaser {
    void operator()(spec_udata* udata) const noexcept { spec_udata::release(udata, 0, nullptr); }
};
using udata_ptr = std::unique_ptr<spec_udata, udata_releaser>;

// A record RaskresFetchinfo filled, given back when it goes.
struct record_destroyer {
    void operator()(rask_result_info* record) const noexcept { RaskResultInfoDestroy(record); }
};
using fetched_record = std::unique_ptr<rask_result_info, record_destroyer>;

std::int64_t _T_count(obel_object_s* ensemble)
{
    obel_binding binding{};
    error_record unused;
    const auto count = _T_op<RaskensCount_fn>(ensemble, RASKENS_IFACE, RASKENS_M_COUNT, binding, unused.error);
    // Without its count the ensemble is still walked: the fetch then says why
    // it cannot be read.
    return count != nullptr ? count(&binding, nullptr) : -1;
}

// Fetches one result into `record` and hands it to the unpacker.
void _T_take_result(obel_object_s* result, rask_result_info& record, obel_error& error, result_unpacker& unpacker)
{
    record.kind = RASK_RESULT_INFO_KIND;
    obel_binding binding{};
    const auto fetch = _T_op<RaskresFetchinfo_fn>(result, RASKRES_IFACE, RASKRES_M_FETCHINFO, binding, error);
    if (fetch == nullptr || fetch(&binding, &error, &record) < 0) {
        TARVO_LOG_AS(kUnpack, kLOG_WARNING, "fail: RaskresFetchinfo (%s)", error.text);
        return;
    }
    const fetched_record fetched(&record);
    unpacker.take(record);
}

} // namespace

engine_results engine::analyze(const frame_view& frame)
{
    engine_results results;
    if (frame.frame == nullptr) {
        TARVO_LOG_AS(kAnalyze, kLOG_ERROR, "fail: kS_INVALID_PARAMS (frame)");
        return results;
    }
    if (last_ts >= frame.ts) {
        TARVO_LOG_AS(kAnalyze, kLOG_WARNING, "done: skip frame (ts:%lu, last-ts:%lu)", frame.ts, last_ts);
        return results;
    }
    error_record error;
    obel_object_s* ensemble = nullptr;
    const handover outcome = process(frame, error.error, &ensemble);
    if (outcome == handover::unusable)
        return results;
    collect(outcome == handover::done, obel_object_ptr(ensemble), frame.ts, results);
    if (scenes_on)
        keepFrames(frame.frame, false, results.scenes);
    return results;
}

engine_results engine::flush(const frame_view& frame)
{
    engine_results results;
    error_record error;
    obel_object_s* ensemble = nullptr;
    const bool processed = flushRecogniser(error.error, &ensemble);
    collect(processed, obel_object_ptr(ensemble), frame.frame != nullptr ? frame.ts : last_ts, results);
    if (scenes_on)
        keepFrames(frame.frame, true, results.scenes);
    return results;
}

void engine::collect(bool processed, obel_object_ptr ensemble, std::uint64_t ts, engine_results& results)
{
    if (!processed)
        return;
    if (!ensemble) {
        TARVO_LOG_AS(kAnalyze, kLOG_TRACE, "done: RaskprincProcess");
        return;
    }
    TARVO_LOG_AS(kAnalyze, kLOG_TRACE, "done: RaskprincProcess (ensemble)");
    const std::int64_t count = _T_count(ensemble.get());
    TARVO_LOG_AS(kAnalyze, kLOG_TRACE, "done: RaskensCount (ts:%lu, count:%ld)", ts, count);
    if (count == 0)
        return;
    std::uint64_t min_ts = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t max_ts = 0;
    unpackEnsemble(ensemble.get(), hw_ts, results.scenes, results.tracks, &min_ts, &max_ts);
    hw_ts = std::max(hw_ts, max_ts);
    if (min_ts <= max_ts)
        results.span = observed_span{min_ts, max_ts};
}

engine::handover engine::process(const frame_view& frame, obel_error& error, obel_object_s** ensemble)
{
    // The image is the frame's own: valid while the caller holds the frame.
    rask_image* image = frame.image;
    if (image == nullptr) {
        TARVO_LOG_AS(kAnalyze, kLOG_ERROR, "fail: kS_UNSUPPORTED (rask_image_reader_like)");
        return handover::unusable;
    }
    const std::uint64_t ts = frame.ts;
    udata_ptr udata(spec_udata::create(frame.frame));
    rask_ucontext context = spec_udata::context(udata.get());

    rask_frame_rec record{};
    record.kind = 0;
    record.frame_no = frame_no++;
    record.ts = ts;
    TARVO_LOG_AS(kAnalyze, kLOG_TRACE, "exec: RaskprincProcess");
    obel_binding binding{};
    const auto op = _T_op<RaskprincProcess_fn>(handle.get(), RASKPRINC_IFACE, RASKPRINC_M_PROCESS, binding, error);
    const std::int64_t result = op != nullptr ? op(&binding, &error, image, 0, 0, &context, 0, ensemble, &record) : -1;

    // The recogniser took references of its own for what it keeps; the
    // adapter's goes now, through the context, unless the recogniser took
    // that one over too (it then cleared the pointer).
    static_cast<void>(udata.release());
    if (context.release != nullptr && context.udata != nullptr)
        context.release(context.udata, 0, nullptr);

    last_ts = ts;
    if (result < 0) {
        TARVO_LOG_AS(kAnalyze, kLOG_ERROR, "fail: RaskprincProcess (%s)", error.text);
        return handover::failed;
    }
    return handover::done;
}

bool engine::flushRecogniser(obel_error& error, obel_object_s** ensemble)
{
    obel_binding binding{};
    const auto op = _T_op<RaskprincFlush_fn>(handle.get(), RASKPRINC_IFACE, RASKPRINC_M_FLUSH, binding, error);
    if (op == nullptr || op(&binding, &error, 0, ensemble) < 0) {
        TARVO_LOG_AS(kAnalyze, kLOG_ERROR, "fail: RaskprincProcess (%s)", error.text);
        return false;
    }
    return true;
}

void engine::unpackEnsemble(obel_object_s* ensemble, std::uint64_t hw_ts, engine_scenes& scenes,
                            engine_tracks& tracks, std::uint64_t* min_ts, std::uint64_t* max_ts)
{
    result_unpacker unpacker(unpack_rules{ref, scenes_on, tracks_on, validity_min, size_min}, hw_ts, scenes, tracks,
                             *min_ts, *max_ts);
    error_record error;
    rask_result_info record{};
    obel_object_s* results[kBatch];
    std::int64_t start = 0;
    for (;;) {
        obel_binding binding{};
        const auto get = _T_op<RaskensGet_fn>(ensemble, RASKENS_IFACE, RASKENS_M_GET, binding, error.error);
        const std::int64_t available = get != nullptr ? get(&binding, &error.error, start, -1, kBatch, results) : -1;
        if (available <= 0) {
            TARVO_LOG_AS(kUnpack, kLOG_ERROR, "fail: RaskensGet (%s)", error.text);
            return;
        }
        const std::int64_t batch = std::min(available, kBatch);
        for (std::int64_t i = 0; i < batch; ++i)
            _T_take_result(results[i], record, error.error, unpacker);
        if (available <= kBatch)
            return;
        start += kBatch;
    }
}

void engine::keepFrames(Tarvo::blob_like* frame, bool flush, engine_scenes& scenes)
{
    // A flush normally comes with the frame just analysed, which was held
    // back (or already went into its scene) in its own call: holding it a
    // second time would give the same frame a second, empty scene.
    const bool handed_over = flush && frame != nullptr && frame->getTs() <= last_ts;
    if (frame != nullptr && !handed_over)
        frames.emplace_back(frame);
    _T_settle_kept_frames(frames, scenes, kept_frame_rules{hw_ts, last_ts, keep_us, ref});
}

} // namespace Tarvo::Support::AnprUnit
