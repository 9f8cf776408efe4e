// engine_like: an ANPR unit's plate engine adapter, as its owner sees it.
//
// The unit owns exactly one adapter at a time (made by Engine__Create for
// its configuration and frame size) and deletes it through this class when
// the configuration or the frame size changes, or when the unit ends. An
// adapter is used by one thread at a time, its unit's worker.
#pragma once

namespace Tarvo::Support::AnprUnit {

class engine_like {
public:
    virtual ~engine_like() = default;
};

} // namespace Tarvo::Support::AnprUnit
