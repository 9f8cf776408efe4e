// unit_conf: the whole configuration of one ANPR unit. The unit holds the one
// in force by value; a pending setup task holds the next one by value.
//
// A plain value; Json__upackAnprConf (anpr_json.h) fills it from the unit's
// configuration text.
#pragma once

#include "tarvo/support/anpr_unit/engine_conf.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::AnprUnit {

// Values of unit_conf::activation.
constexpr std::uint8_t kActivationImage = 0; // every accepted frame is analysed
constexpr std::uint8_t kActivationAlarm = 1; // frames are analysed only while alarms are pending

struct unit_conf {
    // Microseconds of the alarm matching window after an alarm's time-stamp.
    std::uint64_t postprocess = 0;
    // Expected frame size; the plate engine is created for it.
    std::uint16_t stream_width = 0;
    std::uint16_t stream_height = 0;
    // Expected pixel format; the reader always sets "MONO8T".
    std::string stream_format;
    engine_conf engine;
    std::uint8_t activation = kActivationImage;

    friend bool operator==(const unit_conf&, const unit_conf&) = default;
};

} // namespace Tarvo::Support::AnprUnit
