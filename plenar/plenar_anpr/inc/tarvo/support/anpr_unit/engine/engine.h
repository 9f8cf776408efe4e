// engine: the plate engine adapter. It wraps one opened and fully
// parameterised plate recogniser of the recognition library; Engine__Create
// is the only maker.
//
// Ownership: the adapter owns the recogniser handle and one reference to
// every frame in `frames` (frames kept back for building scenes). Its
// destructor releases the handle first, so the recogniser drops what it
// still holds of the frames' user data, then the kept frames.
//
// Calling rule: one thread at a time (the owning unit's worker); no lock.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/support/anpr_unit/engine/engine_like.h"
#include "tarvo/support/anpr_unit/engine/obel_deleter.h"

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

    // Creation number of this adapter, copied into its scenes and tracks.
    std::uint8_t getRef() const noexcept { return ref; }
    bool getScenesOn() const noexcept { return scenes_on; }
    bool getTracksOn() const noexcept { return tracks_on; }
    std::uint32_t getKeepUs() const noexcept { return keep_us; }
    std::uint8_t getValidityMin() const noexcept { return validity_min; }
    std::uint16_t getSizeMin() const noexcept { return size_min; }
    obel_object_s* getHandle() const noexcept { return handle.get(); }

private:
    // Frames kept back for scene building, oldest first; one reference each.
    std::list<Tarvo::blob_like*> frames;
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
