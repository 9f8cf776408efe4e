// KovprincOpen_v2: checking the open record and opening a principal plate
// recogniser.
//
// The record is checked strictly: its size and version, the four constant
// settings, every byte the caller must leave zero, and the values that a
// recogniser could not work with. A refused record names the offending field
// in the caller's error record, so a caller that fills the record wrongly
// finds out at once instead of getting odd recognition later.
//
// The first open of the process also reads the detection script named in
// RASK_SCRIPT (script_store.h): a script that cannot be read fails the open
// with its reason, where the plate engine logs it.
#include "error_text.h"
#include "fault_points.h"
#include "kov_param_journal.h"
#include "module_registry.h"
#include "obel_object.h"
#include "plate_recogniser.h"
#include "script_store.h"

#include "rask/kov.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace {

using namespace rask_internal;

constexpr char kOpenName[] = "KovprincOpen_v2";
constexpr char kPlateModule[] = "kov";

struct record_field {
    size_t offset;
    size_t size;
};

// Every field a caller may set; all other bytes must be zero.
constexpr record_field kFields[] = {
    {offsetof(kovprinc_open_params, setting_18), 4},
    {offsetof(kovprinc_open_params, setting_1c), 4},
    {offsetof(kovprinc_open_params, roi), 16},
    {offsetof(kovprinc_open_params, setting_168), 4},
    {offsetof(kovprinc_open_params, plate_width_max), 4},
    {offsetof(kovprinc_open_params, plate_width_min), 4},
    {offsetof(kovprinc_open_params, validity_min), 4},
    {offsetof(kovprinc_open_params, setting_1a0), 4},
    {offsetof(kovprinc_open_params, log_settings), 4},
};

struct constant_setting {
    uint32_t kovprinc_open_params::*field;
    size_t offset;
    uint32_t expected;
};

constexpr constant_setting kConstants[] = {
    {&kovprinc_open_params::setting_18, offsetof(kovprinc_open_params, setting_18), KOVPRINC_SETTING_18},
    {&kovprinc_open_params::setting_1c, offsetof(kovprinc_open_params, setting_1c), KOVPRINC_SETTING_1C},
    {&kovprinc_open_params::setting_168, offsetof(kovprinc_open_params, setting_168), KOVPRINC_SETTING_168},
    {&kovprinc_open_params::setting_1a0, offsetof(kovprinc_open_params, setting_1a0), KOVPRINC_SETTING_1A0},
};

bool IsFieldByte(size_t offset)
{
    for (const record_field& f : kFields) {
        if (offset >= f.offset && offset < f.offset + f.size)
            return true;
    }
    return false;
}

int64_t CheckRecord(const kovprinc_open_params& p, obel_error* error)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
    for (size_t i = 0; i < sizeof p; ++i) {
        if (bytes[i] != 0 && !IsFieldByte(i))
            return SetError(error, kErrInvalidArgument,
                            "%s: byte 0x%zx of the open record is %u, expected 0 (record not zeroed?)", kOpenName, i,
                            bytes[i]);
    }
    for (const constant_setting& c : kConstants) {
        if (p.*c.field != c.expected)
            return SetError(error, kErrInvalidArgument, "%s: setting at 0x%zx is %u, expected %u", kOpenName, c.offset,
                            p.*c.field, c.expected);
    }
    const int32_t* r = p.roi;
    if (r[0] < 0 || r[1] < 0 || r[2] < r[0] || r[3] < r[1])
        return SetError(error, kErrRefused, "%s: processing region [%d, %d, %d, %d] is empty or negative", kOpenName,
                        r[0], r[1], r[2], r[3]);
    if (p.plate_width_max == 0)
        return SetError(error, kErrRefused, "%s: largest plate width is 0", kOpenName);
    if (p.plate_width_min > p.plate_width_max)
        return SetError(error, kErrRefused, "%s: smallest plate width %u above largest %u", kOpenName,
                        p.plate_width_min, p.plate_width_max);
    if (p.validity_min > 255)
        return SetError(error, kErrRefused, "%s: validity_min %u outside 0..255", kOpenName, p.validity_min);
    if (p.log_settings > 1)
        return SetError(error, kErrRefused, "%s: log_settings %u outside 0..1", kOpenName, p.log_settings);
    return 0;
}

obel_object_s* Open(void* context, uint64_t flags, uint32_t size, uint32_t version,
                    const kovprinc_open_params* params, obel_error* error)
{
    if (context != nullptr || flags != 0)
        return SetError(error, kErrInvalidArgument, "%s: reserved arguments must be 0", kOpenName), nullptr;
    if (params == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null open record", kOpenName), nullptr;
    if (size != KOVPRINC_OPEN_PARAMS_SIZE)
        return SetError(error, kErrInvalidArgument, "%s: open record of %u bytes, expected %u", kOpenName, size,
                        KOVPRINC_OPEN_PARAMS_SIZE),
               nullptr;
    if (version != KOVPRINC_OPEN_PARAMS_VERSION)
        return SetError(error, kErrInvalidArgument, "%s: open record version %u, expected %u", kOpenName, version,
                        KOVPRINC_OPEN_PARAMS_VERSION),
               nullptr;
    if (ShouldFail(kOpenName))
        return SetError(error, kErrInjected, "%s: refused (injected fault)", kOpenName), nullptr;
    if (!IsModuleLoaded(kPlateModule))
        return SetError(error, kErrState, "%s: module <%s> is not loaded", kOpenName, kPlateModule), nullptr;
    if (CheckRecord(*params, error) < 0)
        return nullptr;
    if (LoadEnvironmentScript(error) < 0)
        return nullptr;

    kov_settings opened;
    std::memcpy(opened.roi, params->roi, sizeof opened.roi);
    opened.plateWidthMin = params->plate_width_min;
    opened.plateWidthMax = params->plate_width_max;
    opened.validityMin = params->validity_min;
    opened.logSettings = params->log_settings != 0;

    const uint64_t serial = JournalOpen(*params);
    return Publish(std::make_unique<plate_recogniser>(serial, opened));
}

} // namespace

extern "C" {

RASK_API obel_object_s* KovprincOpen_v2(void* context, uint64_t flags, uint32_t params_size,
                                        uint32_t params_version, const kovprinc_open_params* params,
                                        obel_error* error)
{
    try {
        return Open(context, flags, params_size, params_version, params, error);
    } catch (...) {
        return SetError(error, kErrNoMemory, "%s: out of memory", kOpenName), nullptr;
    }
}

} // extern "C"
