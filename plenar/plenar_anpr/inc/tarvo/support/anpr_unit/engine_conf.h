// engine_conf: every setting of an ANPR unit's plate engine, as read from the
// "engine" section of the unit's configuration. Engine__Create applies it to
// a new engine; a changed configuration means a new engine, never an update.
//
// A plain value. The member initialisers are the defaults a key takes when
// it is absent from the configuration; lost_tout, scene_event and track_event
// are always set by the reader.
#pragma once

#include "tarvo/support/anpr_unit/mask_conf.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::AnprUnit {

struct engine_conf {
    // Microseconds without a new sighting after which a plate track closes.
    std::uint64_t lost_tout = 0;
    mask_conf mask;
    // Plate template names joined by single spaces, in configuration order.
    std::string templates;
    // Plate widths searched, in pixels at the resolution width_res_w x
    // width_res_h; the engine rescales them to the real frame size.
    std::uint16_t width_min = 40;
    std::uint16_t width_max = 70;
    std::uint16_t width_res_w = 0;
    std::uint16_t width_res_h = 0;
    // Detector image scale in percent, 1..100.
    std::uint8_t image_scale = 100;
    std::uint8_t validity_min = 45;
    std::uint8_t star_max = 1;
    bool log_settings = false;
    bool extra_ranges_analyse = false;
    bool extra_angle_analyse = false;
    bool precise_analyse = false;
    // Milliseconds an analysed frame is kept for building blobs later.
    std::uint16_t image_tout = 250;
    // Shortest track, in sightings, that is reported.
    std::uint16_t size_min = 0;
    bool scene_event = false;
    bool track_event = false;

    friend bool operator==(const engine_conf&, const engine_conf&) = default;
};

} // namespace Tarvo::Support::AnprUnit
