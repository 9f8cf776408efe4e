// Engine__Create: loads the modules, builds the mask, opens the plate
// recogniser, parameterises it step by step and wraps the handle.
//
// Ownership while building: the mask and the opened handle are owned by
// locals, so every path that gives up (a refused step or an exception)
// releases the handle exactly once and destroys the mask. On success the
// handle moves into the adapter and the mask still dies here: the recogniser
// copied the include rectangle (open record) and the raster (area mask).
#include "tarvo/support/anpr_unit/engine/engine_create.h"

#include "plate_width.h"
#include "tarvo/support/anpr_unit/engine/engine.h"
#include "tarvo/support/anpr_unit/engine/obel_deleter.h"
#include "tarvo/support/anpr_unit/mask/mask_create.h"
#include "tarvo/support/anpr_unit/track/tracking_callbacks.h"
#include "tarvo/support/fs.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/obel_modules.h"

#include "rask/kov.h"
#include "rask/obel.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace Tarvo::Support::AnprUnit {
namespace {

// Numbers the adapters of the whole process. Only distinctness matters, so
// the fetch-and-add is relaxed; it wraps from 255 to 0.
std::atomic<std::uint8_t> _s_next_engine_ref{0};

constexpr const char* kDEBUG_DIR = "/var/tmp/kov2/debug/";
constexpr const char* kNN_DETECTOR_ENV = "TARVO_TARGET_QUENSDK__WITH_NN_PLATE_DETECTOR";

// The callbacks must have exactly the shapes the recogniser calls.
constexpr rask_dynamic_rinit_fn kInit = &Tracking::_T_do_dynamic_init;
constexpr rask_dynamic_rfini_fn kFini = &Tracking::_T_do_dynamic_fini;
constexpr rask_dynamic_superposition_fn kSuperposition = &Tracking::_T_do_dynamic_superposition;
constexpr rask_dynamic_bestframe_fn kBestframe = &Tracking::_T_do_dynamic_bestframe;

template <class T>
std::uint64_t _T_address(T* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// With a neural plate detector the recogniser scales on its own; the scale
// factor is then only set when the configuration asks for one.
bool _T_nn_plate_detector()
{
    const char* value = std::getenv(kNN_DETECTOR_ENV);
    return value != nullptr && static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10)) != 0;
}

// One recogniser and what all its calls share: one binding buffer and one
// error record. Every call looks its operation up anew.
class recogniser_calls {
public:
    recogniser_calls(obel_object_s* handle, obel_error& error)
        : mHandle(handle)
        , mError(error)
    {
    }

    bool setParam(std::uint32_t id, std::uint64_t value)
    {
        const auto op = lookup<RaskprincSetparam_fn>(RASKPRINC_M_SETPARAM);
        return op != nullptr && op(&mBinding, &mError, id, value) >= 0;
    }

    bool setStrParam(std::uint32_t id, const char* text, std::uint32_t count)
    {
        const auto op = lookup<RaskprincSetstrparam_fn>(RASKPRINC_M_SETSTRPARAM);
        return op != nullptr && op(&mBinding, &mError, id, text, count) >= 0;
    }

    bool applyParam()
    {
        const auto op = lookup<RaskprincApplyparam_fn>(RASKPRINC_M_APPLYPARAM);
        return op != nullptr && op(&mBinding, &mError) >= 0;
    }

private:
    template <class Fn>
    Fn lookup(std::uint16_t method)
    {
        const obel_opdesc desc = OBEL_OPDESC(RASKPRINC_IFACE, method);
        const obel_opstub* stub = ObelLookupoporstub(mHandle, &desc, &mBinding);
        if (stub == nullptr) {
            // The runtime writes no text for a missing operation; leave one
            // for the failure line.
            std::snprintf(mError.text, mError.capacity, "no operation %u of interface 0x%X", method,
                          RASKPRINC_IFACE);
            return nullptr;
        }
        return reinterpret_cast<Fn>(stub->op);
    }

    obel_object_s* const mHandle;
    obel_error& mError;
    obel_binding mBinding{};
};

// One set-parameter step. `name` is the parameter's name in the log.
struct param_step {
    const char* name;
    std::uint32_t id;
    std::uint64_t value;
    bool skip;
};

bool _T_set_params(recogniser_calls& calls, const param_step* steps, std::size_t count, const char* error_text)
{
    for (std::size_t i = 0; i < count; ++i) {
        const param_step& step = steps[i];
        if (step.skip)
            continue;
        if (!calls.setParam(step.id, step.value)) {
            TARVO_LOG_AS("Engine__Create", kLOG_ERROR, "fail: set %s (%s)", step.name, error_text);
            return false;
        }
    }
    return true;
}

// Parameters, templates, callbacks and the apply step, in the order the
// recogniser expects them. False after logging the refused step.
bool _T_setup_recogniser(obel_object_s* handle, obel_error& error, const engine_conf& conf, const mask_like& mask)
{
    recogniser_calls calls(handle, error);
    const char* text = error.text;

    // Both values point at locals that live across the calls that read them.
    const double scale = 100.0 / conf.image_scale;
    const double scale_pair[2] = {scale, scale};
    rask_image area{};
    const bool has_area = mask.getImage(&area);

    const param_step before_templates[] = {
        {"PLATE_STAR_MAX", PLATE_STAR_MAX, conf.star_max, false},
        {"PLATE_IMAGE_SCALE_FACTOR", PLATE_IMAGE_SCALE_FACTOR, _T_address(scale_pair),
         conf.image_scale == 100 && _T_nn_plate_detector()},
        {"DYNAMIC_DURATION_WITHOUT_ACCESS", DYNAMIC_DURATION_WITHOUT_ACCESS, conf.lost_tout, false},
        {"DYNAMIC_COMPARABLE_TIME_MAX", DYNAMIC_COMPARABLE_TIME_MAX, 80, false},
        {"VPLATE_EXTRA_ANGLE_ANALYSE", VPLATE_EXTRA_ANGLE_ANALYSE, conf.extra_angle_analyse, false},
        {"PLATE_PRECISE_ANALYSE", PLATE_PRECISE_ANALYSE, conf.precise_analyse, false},
        {"RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE", RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE, conf.extra_ranges_analyse,
         false},
        {"IMAGE_AZONE_MASK", IMAGE_AZONE_MASK, _T_address(&area), !has_area},
        {"DYNAMIC_WITH_DUPLICATE", DYNAMIC_WITH_DUPLICATE, 1, false},
        {"DYNAMIC_OUTPUT_FRAMECOUNT", DYNAMIC_OUTPUT_FRAMECOUNT, 0, false},
        {"DYNAMIC_OUTPUT_PERIOD", DYNAMIC_OUTPUT_PERIOD, 0, false},
        {"DYNAMIC_OUTPUT_TIMEOUT", DYNAMIC_OUTPUT_TIMEOUT, 0, false},
    };
    const param_step callbacks[] = {
        {"DYNAMIC_RINIT_CALLBACK", DYNAMIC_RINIT_CALLBACK, _T_address(kInit), false},
        {"DYNAMIC_RFINI_CALLBACK", DYNAMIC_RFINI_CALLBACK, _T_address(kFini), false},
        {"DYNAMIC_SUPERPOSITION_CALLBACK", DYNAMIC_SUPERPOSITION_CALLBACK, _T_address(kSuperposition), false},
        {"DYNAMIC_BESTFRAME_CALLBACK", DYNAMIC_BESTFRAME_CALLBACK, _T_address(kBestframe), false},
    };

    if (!_T_set_params(calls, before_templates, std::size(before_templates), text))
        return false;

    TARVO_LOG_AS("Engine__Create", kLOG_DEBUG, "exec: SETKOVI");
    if (!calls.setStrParam(SETKOVI, conf.templates.c_str(), 1)) {
        TARVO_LOG_AS("Engine__Create", kLOG_ERROR, "fail: set SETKOVI <%s> (%s)", conf.templates.c_str(), text);
        return false;
    }
    TARVO_LOG_AS("Engine__Create", kLOG_INFO, "done: SETKOVI <%s>", conf.templates.c_str());

    if (!_T_set_params(calls, callbacks, std::size(callbacks), text))
        return false;

    if (!calls.applyParam()) {
        TARVO_LOG_AS("Engine__Create", kLOG_ERROR, "fail: RaskprincApplyparam <%s>", text);
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<engine_like> Engine__Create(const engine_conf& conf, std::uint16_t width, std::uint16_t height)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (conf.templates.empty()) {
        TARVO_LOG(kLOG_WARNING, "warn: no templates");
        return nullptr;
    }

    TARVO_LOG(kLOG_DEBUG, "exec: _T_load_obel_modules");
    if (!ObelModules__LoadForTemplates(conf.templates)) {
        TARVO_LOG(kLOG_ERROR, "fail: _T_load_obel_modules");
        return nullptr;
    }

    const std::unique_ptr<mask_like> mask = Mask__Create(conf.mask, width, height);
    if (!mask) {
        TARVO_LOG(kLOG_ERROR, "fail: Mask__Create");
        return nullptr;
    }
    const Tarvo::rect2_i16 box = *mask->getIncBbox();
    TARVO_LOG(kLOG_DEBUG, "rect-mask: [%i, %i, %i, %i]", box.left, box.top, box.right, box.bottom);

    // The recogniser writes its debug output there; without the directory
    // it only loses that output, so the result does not matter.
    if (conf.log_settings)
        Fs__MkDir(kDEBUG_DIR, 0755);

    const plate_widths widths = _T_scale_plate_widths(conf, width, height);

    kovprinc_open_params params;
    std::memset(&params, 0, sizeof params);
    params.setting_18 = KOVPRINC_SETTING_18;
    params.setting_1c = KOVPRINC_SETTING_1C;
    params.roi[0] = box.left;
    params.roi[1] = box.top;
    params.roi[2] = box.right;
    params.roi[3] = box.bottom;
    params.setting_168 = KOVPRINC_SETTING_168;
    params.plate_width_max = widths.max;
    params.plate_width_min = widths.min;
    params.validity_min = conf.validity_min;
    params.setting_1a0 = KOVPRINC_SETTING_1A0;
    params.log_settings = conf.log_settings ? 1 : 0;

    char error_text[OBEL_ERROR_TEXT_SIZE] = "";
    obel_error error{};
    error.capacity = sizeof error_text;
    error.text = error_text;

    TARVO_LOG(kLOG_DEBUG, "exec: KovprincOpen_v2");
    obel_object_ptr handle(
        KovprincOpen_v2(nullptr, 0, KOVPRINC_OPEN_PARAMS_SIZE, KOVPRINC_OPEN_PARAMS_VERSION, &params, &error));
    if (!handle) {
        TARVO_LOG(kLOG_ERROR, "fail: KovprincOpen_v2 (%s)", error_text);
        return nullptr;
    }
    TARVO_LOG(kLOG_DEBUG, "done: KovprincOpen_v2");

    if (!_T_setup_recogniser(handle.get(), error, conf, *mask))
        return nullptr;

    TARVO_LOG(kLOG_DEBUG, "exec: engine::engine");
    const std::uint8_t ref = _s_next_engine_ref.fetch_add(1, std::memory_order_relaxed);
    return std::make_unique<engine>(ref, conf.scene_event, static_cast<std::uint32_t>(conf.image_tout) * 1000u,
                                    conf.track_event, std::move(handle), conf.validity_min, conf.size_min);
}

} // namespace Tarvo::Support::AnprUnit
