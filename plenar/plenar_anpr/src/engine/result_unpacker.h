// result_unpacker: what an adapter does with the results of one ensemble,
// one fetched result record at a time.
//
// For each record: results flagged to be ignored are passed over, as are
// (logged at level 1 under "unpackEnsemble") results without user data or
// without primary observations, and every result after the first of a track
// identifier. Each result taken widens the observation span (*min_ts,
// *max_ts; reset to all ones and 0 when the unpacker is made), adds its
// plates to the scenes when scenes are on and it has observations newer than
// `hw_ts` (scene_building.h), and reports its track when tracks are on
// (track_reporting.h).
//
// Lives for one ensemble; borrows the containers and the span. Calling rule:
// the adapter's thread. Throws std::bad_alloc.
#pragma once

#include "rask/kov.h"
#include "tarvo/support/anpr_unit/engine/engine_scene.h"

#include <cstdint>
#include <set>

namespace Tarvo::Support::AnprUnit {

struct unpack_rules {
    std::uint8_t ref;
    bool scenes_on;
    bool tracks_on;
    std::uint8_t validity_min;
    std::uint16_t size_min;
};

class result_unpacker {
public:
    // `hw_ts`: the newest observation reported before this analysis call.
    result_unpacker(const unpack_rules& rules, std::uint64_t hw_ts, engine_scenes& scenes, engine_tracks& tracks,
                    std::uint64_t& min_ts, std::uint64_t& max_ts) noexcept;

    result_unpacker(const result_unpacker&) = delete;
    result_unpacker& operator=(const result_unpacker&) = delete;

    void take(const rask_result_info& record);

private:
    const unpack_rules mRules;
    const std::uint64_t mHwTs;
    engine_scenes& mScenes;
    engine_tracks& mTracks;
    std::uint64_t& mMinTs;
    std::uint64_t& mMaxTs;
    // Track identifiers met so far in this ensemble.
    std::set<std::uint64_t> mSeen;
};

} // namespace Tarvo::Support::AnprUnit
