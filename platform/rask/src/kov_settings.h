// What a principal plate recogniser keeps of its open record and its
// parameters: the values its tracking runs on.
//
// Set-parameter calls write into the recogniser's pending settings;
// RaskprincApplyparam checks that they fit together and makes them the
// applied settings, which processing reads. A value a caller never set keeps
// the default given here. Pointer parameters were copied when they were set
// (the scale pair, the mask raster), so nothing here points into a caller's
// memory; the callbacks are the caller's functions.
#pragma once

#include "plate_templates.h"

#include "rask/kov.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rask_internal {

struct kov_settings {
    // From the open record.
    int32_t roi[4] = {0, 0, 0, 0}; // x0, y0, x1, y1, inclusive
    uint32_t plateWidthMin = 0;
    uint32_t plateWidthMax = 0;
    uint32_t validityMin = 0;
    bool logSettings = false;

    // Detection and reading.
    uint64_t starMax = 1;
    uint64_t extraRangesAnalyse = 0;
    uint64_t extraAngleAnalyse = 0;
    uint64_t preciseAnalyse = 0;
    double scale[2] = {1.0, 1.0}; // x, y

    // Area mask: maskWidth x maskHeight bytes, rows without gaps, 0 = not
    // searched. Empty: the whole processing region is searched.
    std::vector<uint8_t> mask;
    uint64_t maskWidth = 0;
    uint64_t maskHeight = 0;

    // Tracking.
    uint64_t outputFramecount = 0;
    uint64_t outputTimeout = 0; // microseconds
    uint64_t outputPeriod = 0;  // microseconds
    uint64_t withDuplicate = 0;
    uint64_t durationWithoutAccess = 3000000; // microseconds unseen before a track ends
    uint64_t comparableTimeMax = 80;
    rask_dynamic_rinit_fn initCallback = nullptr;
    rask_dynamic_rfini_fn finiCallback = nullptr;
    rask_dynamic_superposition_fn superpositionCallback = nullptr;
    rask_dynamic_bestframe_fn bestframeCallback = nullptr;

    // Templates (SETKOVI): the text as given and the templates it names, in
    // text order, each once.
    std::string templatesText;
    std::vector<const plate_template*> templates;
};

} // namespace rask_internal
