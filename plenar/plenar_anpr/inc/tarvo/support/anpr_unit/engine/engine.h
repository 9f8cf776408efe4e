// engine: the plate engine adapter. It wraps one opened and fully
// parameterised plate recogniser of the recognition library; Engine__Create
// is the only maker.
//
// Each analysis call hands one frame to the recogniser with a user data of
// its own (spec_udata), then walks the recogniser's ensemble of current
// results: their observations become scene items, their tracks are reported
// when they start and when they end, and frames wait in `frames` until the
// scene for them can be completed (kept_frames.h).
//
// Ownership: the adapter owns the recogniser handle and one reference to
// every frame in `frames` (frames kept back for building scenes). Its
// destructor releases the handle first, so the recogniser drops what it
// still holds of the frames' user data, then the kept frames.
//
// Calling rule: one thread at a time (the owning unit's worker); no lock.
// The tracking callbacks run inside analyze, on the same thread.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/support/anpr_unit/engine/engine_like.h"
#include "tarvo/support/anpr_unit/engine/obel_deleter.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace Tarvo::Support::AnprUnit {

class engine final : public engine_like {
public:
    // `handle` must be an opened recogniser; the adapter takes it over.
    engine(std::uint8_t ref, bool scenes_on, std::uint32_t keep_us, bool tracks_on, obel_object_ptr handle,
           std::uint8_t validity_min, std::uint16_t size_min);
    ~engine() override;

    engine(const engine&) = delete;
    engine& operator=(const engine&) = delete;

    engine_results analyze(const frame_view& frame) override;
    engine_results flush(const frame_view& frame) override;

    // Creation number of this adapter, copied into its scenes and tracks.
    std::uint8_t getRef() const noexcept { return ref; }
    bool getScenesOn() const noexcept { return scenes_on; }
    bool getTracksOn() const noexcept { return tracks_on; }
    std::uint32_t getKeepUs() const noexcept { return keep_us; }
    std::uint8_t getValidityMin() const noexcept { return validity_min; }
    std::uint16_t getSizeMin() const noexcept { return size_min; }
    obel_object_s* getHandle() const noexcept { return handle.get(); }
    // Where the analysis stands: newest observation reported, newest frame
    // handed over, frames handed over, frames kept back.
    std::uint64_t getHwTs() const noexcept { return hw_ts; }
    std::uint64_t getLastTs() const noexcept { return last_ts; }
    std::uint32_t getFrameNo() const noexcept { return frame_no; }
    std::size_t getKeptFrames() const noexcept { return frames.size(); }

private:
    enum class handover { done, failed, unusable };
    // Hands the frame to the recogniser with a user data of its own:
    // `unusable` when the frame has no recogniser image (nothing happened),
    // `failed` when the recogniser refused it. `*ensemble` receives the
    // results, if any.
    handover process(const frame_view& frame, obel_error& error, obel_object_s** ensemble);
    // Makes the recogniser end every open track; false when it refused.
    bool flushRecogniser(obel_error& error, obel_object_s** ensemble);
    // Scenes, tracks and span of what the recogniser answered (`processed`)
    // with `ensemble` (released here); `ts` names the call in the log.
    void collect(bool processed, obel_object_ptr ensemble, std::uint64_t ts, engine_results& results);
    // Scenes and tracks of the results in `ensemble`; `hw_ts` is the newest
    // observation reported before this call.
    void unpackEnsemble(obel_object_s* ensemble, std::uint64_t hw_ts, engine_scenes& scenes, engine_tracks& tracks,
                        std::uint64_t* min_ts, std::uint64_t* max_ts);
    // Holds `frame` back (when it is one to hold) and lets kept frames go
    // into scenes as far as the results allow.
    void keepFrames(Tarvo::blob_like* frame, bool flush, engine_scenes& scenes);

    // Frames kept back for scene building, oldest first; one reference each.
    std::list<blob_ptr> frames;
    const std::uint8_t ref;
    const bool scenes_on;
    const bool tracks_on;
    obel_object_ptr handle;
    // Latest observation time-stamp the recogniser has reported, µs.
    std::uint64_t hw_ts = 0;
    // Time-stamp of the last frame handed to the recogniser, µs.
    std::uint64_t last_ts = 0;
    // How long a kept frame may wait for results, µs.
    const std::uint32_t keep_us;
    // Frames handed to the recogniser so far.
    std::uint32_t frame_no = 0;
    const std::uint8_t validity_min;
    const std::uint16_t size_min;
};

} // namespace Tarvo::Support::AnprUnit
