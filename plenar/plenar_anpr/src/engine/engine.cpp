// The plate engine adapter's construction and teardown (see engine.h).
#include "tarvo/support/anpr_unit/engine/engine.h"

#include <utility>

namespace Tarvo::Support::AnprUnit {

engine::engine(std::uint8_t ref, bool scenes_on, std::uint32_t keep_us, bool tracks_on, obel_object_ptr handle,
               std::uint8_t validity_min, std::uint16_t size_min)
    : ref(ref)
    , scenes_on(scenes_on)
    , tracks_on(tracks_on)
    , handle(std::move(handle))
    , keep_us(keep_us)
    , validity_min(validity_min)
    , size_min(size_min)
{
}

engine::~engine()
{
    // The recogniser first: it may still hold user data that references the
    // kept frames, and releases it as it goes.
    handle.reset();
    frames.clear();
}

} // namespace Tarvo::Support::AnprUnit
