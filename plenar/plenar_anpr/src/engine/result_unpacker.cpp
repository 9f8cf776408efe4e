// One ensemble's results, record by record.
#include "result_unpacker.h"

#include "scene_building.h"
#include "track_reporting.h"

#include "tarvo/support/anpr_unit/track/spec_udata.h"
#include "tarvo/support/log.h"

#include <algorithm>
#include <limits>

namespace Tarvo::Support::AnprUnit {
namespace {

// The name under which every failure and skip of this file is logged.
constexpr const char* kFunction = "unpackEnsemble";

} // namespace

result_unpacker::result_unpacker(const unpack_rules& rules, std::uint64_t hw_ts, engine_scenes& scenes,
                                 engine_tracks& tracks, std::uint64_t& min_ts, std::uint64_t& max_ts) noexcept
    : mRules(rules)
    , mHwTs(hw_ts)
    , mScenes(scenes)
    , mTracks(tracks)
    , mMinTs(min_ts)
    , mMaxTs(max_ts)
{
    // The span starts inverted, max at 0 and min at all ones, so the first result taken sets both
    // ends; an ensemble where no result is taken leaves min above max.
    mMaxTs = 0;
    mMinTs = std::numeric_limits<std::uint64_t>::max();
}

void result_unpacker::take(const rask_result_info& record)
{
    const rask_plate_info_spec& spec = record.spec;
    if ((spec.flags & RASK_RESULT_F_IGNORE) != 0)
        return;
    auto* udata = static_cast<spec_udata*>(spec.udata);
    if (udata == nullptr) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: invalid spec-data");
        return;
    }
    if (udata->primary.empty()) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: invalid spec-data (pri-size=%zu, sec-size=%zu)",
                     std::size_t{0}, udata->secondary.size());
        return;
    }
    // Only records that passed the checks above mark their track identifier as seen, so an invalid
    // record does not stop a later valid one of the same track from being taken.
    if (!mSeen.insert(spec.track_id).second)
        return;

    // The front of each list is taken as its oldest observation and the back as its newest; for
    // example, primary 100..300 and secondary 50..250 give first 50 and last 300.
    std::uint64_t first = udata->primary.front().ts;
    std::uint64_t last = udata->primary.back().ts;
    if (!udata->secondary.empty()) {
        first = std::min(first, udata->secondary.front().ts);
        last = std::max(last, udata->secondary.back().ts);
    }
    mMinTs = std::min(mMinTs, first);
    mMaxTs = std::max(mMaxTs, last);

    // With hw_ts 300 and last 300, no scene is built, since no observation of the result is newer
    // than what was already reported.
    if (mRules.scenes_on && mHwTs < last)
        _T_build_scene(spec, *udata, mHwTs, mScenes);
    // Tracks are reported whatever hw_ts is, so the track state moves on every time the result is
    // met.
    if (mRules.tracks_on)
        _T_report_track(spec, *udata, track_rules{mRules.ref, mRules.validity_min, mRules.size_min}, mTracks);
}

} // namespace Tarvo::Support::AnprUnit
