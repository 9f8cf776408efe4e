// What a weigh-station event carries besides its time stamp.
#pragma once

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

// Every number starts at zero and every text starts empty, so a blob built from a builder whose
// setup() was never called still answers each getter with those defaults.
struct waga_event_values {
    std::uint64_t eventId = 0;
    std::uint32_t eventDur = 0;
    // The texts are owned strings, so the pointers passed to setup() need not outlive that call.
    std::string vrpProvider;
    std::string vrpFront;
    std::string vrpBack;
    std::string axleLayout;
    std::string laneName;
    std::int8_t vrpFrontW = 0;
    std::int8_t vrpBackW = 0;
    std::uint32_t vehicleSpeed = 0;
    std::uint32_t vehicleClass = 0;
    std::uint32_t axleCount = 0;
    std::uint32_t vehicleWeight = 0;
    std::uint32_t sizeH = 0;
    std::uint32_t sizeW = 0;
    std::uint32_t sizeL = 0;
    std::int32_t laneTemp = 0;
};

} // namespace Tarvo::Support::Internal
