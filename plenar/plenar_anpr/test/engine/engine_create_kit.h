// Test kit for making plate engine adapters: the configurations of a
// document with only the required keys and of one with every setting away
// from its default, the parameter sequences the recogniser must receive for
// them, and a fixture that checks every test leaves nothing held.
#pragma once

#include "tarvo/support/anpr_unit/engine/engine_create.h"

#include "plenar_testing/log_capture.h"
#include "rask/rask_control.h"
#include "tarvo/support/anpr_unit/engine/engine.h"
#include "tarvo/support/anpr_unit/mask/mask_create.h"
#include "tarvo/support/anpr_unit/track/tracking_callbacks.h"
#include "tarvo/support/fs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine_testing {

namespace Tracking = Tarvo::Support::AnprUnit::Tracking;
using Tarvo::Support::AnprUnit::engine;
using Tarvo::Support::AnprUnit::Engine__Create;
using Tarvo::Support::AnprUnit::engine_conf;
using Tarvo::Support::AnprUnit::engine_like;
using Tarvo::Support::AnprUnit::Mask__LiveCount;

constexpr const char* kNN_ENV = "TARVO_TARGET_QUENSDK__WITH_NN_PLATE_DETECTOR";

// What the configuration reader gives for a document that sets only the
// required keys, for a 1280 x 720 stream.
inline engine_conf defaultConf()
{
    engine_conf conf;
    conf.lost_tout = 3000000;
    conf.templates = "ru";
    conf.width_res_w = 1280;
    conf.width_res_h = 720;
    conf.mask.res_w = 1280;
    conf.mask.res_h = 720;
    conf.scene_event = true;
    conf.track_event = true;
    return conf;
}

// Every setting away from its default; meant for a 640 x 360 stream.
inline engine_conf fullConf()
{
    engine_conf conf;
    conf.lost_tout = 100000;
    conf.mask.include_mask = {{100, 50}, {500, 50}, {500, 300}, {100, 300}};
    conf.mask.exclude_mask = {{{200, 100}, {209, 100}, {209, 109}, {200, 109}}};
    conf.mask.res_w = 640;
    conf.mask.res_h = 360;
    conf.templates = "ru de";
    conf.width_min = 40;
    conf.width_max = 70;
    conf.width_res_w = 1280;
    conf.width_res_h = 720;
    conf.image_scale = 50;
    conf.validity_min = 60;
    conf.star_max = 5;
    conf.log_settings = true;
    conf.extra_ranges_analyse = true;
    conf.extra_angle_analyse = true;
    conf.precise_analyse = true;
    conf.image_tout = 500;
    conf.size_min = 3;
    conf.scene_event = false;
    conf.track_event = true;
    return conf;
}

inline const std::vector<std::string> kDefaultSequence = {
    "PLATE_STAR_MAX=1",
    "PLATE_IMAGE_SCALE_FACTOR=(1,1)",
    "DYNAMIC_DURATION_WITHOUT_ACCESS=3000000",
    "DYNAMIC_COMPARABLE_TIME_MAX=80",
    "VPLATE_EXTRA_ANGLE_ANALYSE=0",
    "PLATE_PRECISE_ANALYSE=0",
    "RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE=0",
    "DYNAMIC_WITH_DUPLICATE=1",
    "DYNAMIC_OUTPUT_FRAMECOUNT=0",
    "DYNAMIC_OUTPUT_PERIOD=0",
    "DYNAMIC_OUTPUT_TIMEOUT=0",
    "SETKOVI=<ru>",
    "DYNAMIC_RINIT_CALLBACK=<fn>",
    "DYNAMIC_RFINI_CALLBACK=<fn>",
    "DYNAMIC_SUPERPOSITION_CALLBACK=<fn>",
    "DYNAMIC_BESTFRAME_CALLBACK=<fn>",
    "RaskprincApplyparam",
};

inline const std::vector<std::string> kFullSequence = {
    "PLATE_STAR_MAX=5",
    "PLATE_IMAGE_SCALE_FACTOR=(2,2)",
    "DYNAMIC_DURATION_WITHOUT_ACCESS=100000",
    "DYNAMIC_COMPARABLE_TIME_MAX=80",
    "VPLATE_EXTRA_ANGLE_ANALYSE=1",
    "PLATE_PRECISE_ANALYSE=1",
    "RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE=1",
    "IMAGE_AZONE_MASK=<640x360>",
    "DYNAMIC_WITH_DUPLICATE=1",
    "DYNAMIC_OUTPUT_FRAMECOUNT=0",
    "DYNAMIC_OUTPUT_PERIOD=0",
    "DYNAMIC_OUTPUT_TIMEOUT=0",
    "SETKOVI=<ru de>",
    "DYNAMIC_RINIT_CALLBACK=<fn>",
    "DYNAMIC_RFINI_CALLBACK=<fn>",
    "DYNAMIC_SUPERPOSITION_CALLBACK=<fn>",
    "DYNAMIC_BESTFRAME_CALLBACK=<fn>",
    "RaskprincApplyparam",
};

inline std::vector<rask_param_call> journal(std::uint64_t serial)
{
    const std::int64_t count = RaskControlPlateParamCalls(serial, nullptr, 0);
    std::vector<rask_param_call> calls(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (!calls.empty())
        RaskControlPlateParamCalls(serial, calls.data(), calls.size());
    return calls;
}

inline kovprinc_open_params openParams(std::uint64_t serial)
{
    kovprinc_open_params params{};
    EXPECT_EQ(RaskControlPlateOpenParams(serial, &params), 0);
    return params;
}

inline const engine& asEngine(const std::unique_ptr<engine_like>& adapter)
{
    const auto* e = dynamic_cast<const engine*>(adapter.get());
    EXPECT_NE(e, nullptr);
    return *e;
}

// Every test ends with nothing held: no plate recogniser left open, no
// handle released twice (a stale use), no mask alive.
class EngineCreate : public ::testing::Test {
protected:
    void SetUp() override
    {
        RaskControlClearFaults();
        unsetenv(kNN_ENV);
        mLiveRecognisers = RaskControlLiveObjects("kov");
        mStaleUses = RaskControlStaleObjectUses();
    }

    void TearDown() override
    {
        RaskControlClearFaults();
        unsetenv(kNN_ENV);
        EXPECT_EQ(RaskControlLiveObjects("kov"), mLiveRecognisers);
        EXPECT_EQ(RaskControlStaleObjectUses(), mStaleUses);
        EXPECT_EQ(Mask__LiveCount(), 0u);
    }

    plenar_testing::log_capture log;
    std::int64_t mLiveRecognisers = 0;
    std::uint64_t mStaleUses = 0;
};

} // namespace engine_testing
