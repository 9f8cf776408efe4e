/*
 * Checks and records the parameter calls a plate recogniser receives from the C interface: numeric
 * and callback settings, the image scale pair, the area mask and the plate template text. A set
 * call looks its id up in kParams, checks the value according to its kind and, on success, stores
 * it into the recogniser's pending settings. RaskprincApplyparam then checks those pending
 * settings as a whole before calling apply(). Every call, refused or not, is written to the
 * recogniser's journal with a one-line description and its result. Injected faults are consulted
 * after the checks, so a fault replaces the checked result and nothing is stored.
 */
#include "kov_parameters.h"

#include "counted_image.h"
#include "error_text.h"
#include "fault_points.h"
#include "kov_param_journal.h"
#include "module_registry.h"
#include "plate_recogniser.h"
#include "plate_templates.h"

#include "rask/rask_control.h"
#include "rask/rask_image.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace rask_internal {

namespace {

// The kind decides how the uint64_t value of a set call is read: as a plain number, as a function
// address, or as a pointer to data that is read during the call.
enum class param_kind {
    number,     // an integer within [min, max]
    callback,   // a non-null function address
    scale_pair, // address of two doubles, each within [kScaleMin, kScaleMax]
    area_mask,  // address of an 8-bit rask_image
};

// min and max are used only by the number kind; store and load are null for scale_pair and
// area_mask, which StoreParam handles itself, and load also serves RaskControlPlateApplied.
struct param_def {
    uint32_t id;
    const char* name;
    param_kind kind;
    uint64_t min;
    uint64_t max;
    void (*store)(kov_settings& settings, uint64_t value); // number and callback kinds
    uint64_t (*load)(const kov_settings& settings);        // number and callback kinds
};

// One hour in microseconds, 3,600,000,000; it is the upper bound of the output timeout, output
// period and duration-without-access parameters.
constexpr uint64_t kHourUs = 3600ull * 1000000ull;
constexpr double kScaleMin = 1.0;
constexpr double kScaleMax = 100.0;
// Largest width or height ReadMask accepts, so a mask buffer holds at most 65535 × 65535 bytes.
constexpr uint64_t kMaskSideMax = 65535;

// What each parameter accepts. The ranges cover every value a valid ANPR
// configuration can produce, and refuse what no recogniser could work with.
constexpr param_def kParams[] = {
    {RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE, "RaskCTL_KOV_PLATE_EXTRA_RANGES_ANALYSE", param_kind::number, 0, 1,
     [](kov_settings& s, uint64_t v) { s.extraRangesAnalyse = v; },
     [](const kov_settings& s) { return s.extraRangesAnalyse; }},
    {PLATE_STAR_MAX, "PLATE_STAR_MAX", param_kind::number, 0, 18,
     [](kov_settings& s, uint64_t v) { s.starMax = v; },
     [](const kov_settings& s) { return s.starMax; }},
    {VPLATE_EXTRA_ANGLE_ANALYSE, "VPLATE_EXTRA_ANGLE_ANALYSE", param_kind::number, 0, 1,
     [](kov_settings& s, uint64_t v) { s.extraAngleAnalyse = v; },
     [](const kov_settings& s) { return s.extraAngleAnalyse; }},
    {PLATE_IMAGE_SCALE_FACTOR, "PLATE_IMAGE_SCALE_FACTOR", param_kind::scale_pair, 0, 0, nullptr, nullptr},
    {PLATE_PRECISE_ANALYSE, "PLATE_PRECISE_ANALYSE", param_kind::number, 0, 1,
     [](kov_settings& s, uint64_t v) { s.preciseAnalyse = v; },
     [](const kov_settings& s) { return s.preciseAnalyse; }},
    {IMAGE_AZONE_MASK, "IMAGE_AZONE_MASK", param_kind::area_mask, 0, 0, nullptr, nullptr},
    {DYNAMIC_OUTPUT_FRAMECOUNT, "DYNAMIC_OUTPUT_FRAMECOUNT", param_kind::number, 0, 10000,
     [](kov_settings& s, uint64_t v) { s.outputFramecount = v; },
     [](const kov_settings& s) { return s.outputFramecount; }},
    {DYNAMIC_OUTPUT_TIMEOUT, "DYNAMIC_OUTPUT_TIMEOUT", param_kind::number, 0, kHourUs,
     [](kov_settings& s, uint64_t v) { s.outputTimeout = v; },
     [](const kov_settings& s) { return s.outputTimeout; }},
    {DYNAMIC_OUTPUT_PERIOD, "DYNAMIC_OUTPUT_PERIOD", param_kind::number, 0, kHourUs,
     [](kov_settings& s, uint64_t v) { s.outputPeriod = v; },
     [](const kov_settings& s) { return s.outputPeriod; }},
    {DYNAMIC_WITH_DUPLICATE, "DYNAMIC_WITH_DUPLICATE", param_kind::number, 0, 1,
     [](kov_settings& s, uint64_t v) { s.withDuplicate = v; },
     [](const kov_settings& s) { return s.withDuplicate; }},
    {DYNAMIC_DURATION_WITHOUT_ACCESS, "DYNAMIC_DURATION_WITHOUT_ACCESS", param_kind::number, 1000, kHourUs,
     [](kov_settings& s, uint64_t v) { s.durationWithoutAccess = v; },
     [](const kov_settings& s) { return s.durationWithoutAccess; }},
    {DYNAMIC_COMPARABLE_TIME_MAX, "DYNAMIC_COMPARABLE_TIME_MAX", param_kind::number, 1, 10000,
     [](kov_settings& s, uint64_t v) { s.comparableTimeMax = v; },
     [](const kov_settings& s) { return s.comparableTimeMax; }},
    {DYNAMIC_RINIT_CALLBACK, "DYNAMIC_RINIT_CALLBACK", param_kind::callback, 0, 0,
     [](kov_settings& s, uint64_t v) { s.initCallback = reinterpret_cast<rask_dynamic_rinit_fn>(v); },
     [](const kov_settings& s) { return reinterpret_cast<uint64_t>(s.initCallback); }},
    {DYNAMIC_RFINI_CALLBACK, "DYNAMIC_RFINI_CALLBACK", param_kind::callback, 0, 0,
     [](kov_settings& s, uint64_t v) { s.finiCallback = reinterpret_cast<rask_dynamic_rfini_fn>(v); },
     [](const kov_settings& s) { return reinterpret_cast<uint64_t>(s.finiCallback); }},
    {DYNAMIC_SUPERPOSITION_CALLBACK, "DYNAMIC_SUPERPOSITION_CALLBACK", param_kind::callback, 0, 0,
     [](kov_settings& s, uint64_t v) {
         s.superpositionCallback = reinterpret_cast<rask_dynamic_superposition_fn>(v);
     },
     [](const kov_settings& s) { return reinterpret_cast<uint64_t>(s.superpositionCallback); }},
    {DYNAMIC_BESTFRAME_CALLBACK, "DYNAMIC_BESTFRAME_CALLBACK", param_kind::callback, 0, 0,
     [](kov_settings& s, uint64_t v) { s.bestframeCallback = reinterpret_cast<rask_dynamic_bestframe_fn>(v); },
     [](const kov_settings& s) { return reinterpret_cast<uint64_t>(s.bestframeCallback); }},
};

// Serves as the journal name of an apply call, as the prefix of its error texts and as its fault
// point.
constexpr char kApplyName[] = "RaskprincApplyparam";
constexpr char kTemplatesName[] = "SETKOVI";

// A linear search; null for an unknown id, which SetParam still journals under a "#<id>" name.
const param_def* FindParam(uint32_t id)
{
    for (const param_def& def : kParams) {
        if (def.id == id)
            return &def;
    }
    return nullptr;
}

// snprintf truncates to size - 1 characters and always terminates the result, so oversized names
// or texts are cut short rather than overrunning the journal fields.
void CopyText(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text);
}

rask_param_call NewCall(uint32_t kind, uint32_t id, uint64_t value, const char* name)
{
    // Value-initialised so the fields a kind leaves unset (scale, mask sizes, text) read as zero
    // in the journal.
    rask_param_call call{};
    call.kind = kind;
    call.id = id;
    call.value = value;
    if (name != nullptr)
        CopyText(call.name, sizeof call.name, name);
    else
        std::snprintf(call.name, sizeof call.name, "#%u", id);
    return call;
}

// Records the outcome of `call`, whose line so far describes the call, and
// adds it to the journal of `recogniser`.
int64_t Finish(const plate_recogniser& recogniser, rask_param_call& call, const std::string& line, int64_t result)
{
    call.result = result;
    // A refused call gets " -> fail" appended, e.g. "PLATE_STAR_MAX=20 -> fail".
    CopyText(call.line, sizeof call.line, (result < 0 ? line + " -> fail" : line).c_str());
    // JournalCall drops the entry rather than throwing, so journaling never changes the result
    // returned to the caller.
    JournalCall(recogniser.serial(), call);
    return result;
}

int64_t Injected(obel_error* error, const char* point)
{
    return SetError(error, kErrInjected, "%s: refused (injected fault)", point);
}

// The area mask a caller passed, copied row by row (a counted image has
// padded rows, a caller's record none).
struct mask_copy {
    std::vector<uint8_t> pixels;
    uint64_t width = 0;
    uint64_t height = 0;
    // Number of nonzero mask pixels, recorded in the journal as mask_searched.
    uint64_t searched = 0;
};

// The checks run in order: null image, bit depth, size within 1..kMaskSideMax, then pixel data; on
// any refusal `out` keeps its zero sizes.
int64_t ReadMask(const rask_image* image, const char* name, mask_copy& out, obel_error* error)
{
    if (image == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null image", name);
    if (image->depth != 8)
        return SetError(error, kErrRefused, "%s: %d-bit image, expected 8-bit", name, image->depth);
    if (image->width == 0 || image->height == 0 || image->width > kMaskSideMax || image->height > kMaskSideMax)
        return SetError(error, kErrRefused, "%s: size %llux%llu outside 1..%llu", name,
                        static_cast<unsigned long long>(image->width), static_cast<unsigned long long>(image->height),
                        static_cast<unsigned long long>(kMaskSideMax));
    if (image->data == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: image without pixels", name);
    // A row of the counted image may be longer than its width, so only width bytes are taken from
    // each row into a tightly packed buffer; with width 5 and stride 8, row 1 is read from data +
    // 8 and lands at pixels[5].
    const uint64_t stride = ImageRowStride(image);
    out.width = image->width;
    out.height = image->height;
    out.pixels.resize(out.width * out.height);
    for (uint64_t row = 0; row < out.height; ++row)
        std::memcpy(&out.pixels[row * out.width], image->data + row * stride, out.width);
    for (const uint8_t p : out.pixels)
        out.searched += p != 0 ? 1 : 0;
    return 0;
}

// Checks `value` for `def` and completes the line and the journal fields
// that show what was passed. An area mask is read into `mask`.
int64_t CheckParam(const param_def& def, uint64_t value, rask_param_call& call, std::string& line,
                   mask_copy& mask, obel_error* error)
{
    // Large enough for the longest text formatted here: a 64-bit decimal, two %g values or two
    // 64-bit sizes.
    char text[96];
    switch (def.kind) {
    case param_kind::number:
        // The value is added to the line before the range check, so the journal also shows a
        // refused value.
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
        line += text;
        if (value < def.min || value > def.max)
            return SetError(error, kErrRefused, "%s: value %llu outside %llu..%llu", def.name,
                            static_cast<unsigned long long>(value), static_cast<unsigned long long>(def.min),
                            static_cast<unsigned long long>(def.max));
        return 0;

    case param_kind::callback:
        // A function address is never printed, only whether it was null.
        line += value != 0 ? "<fn>" : "null";
        if (value == 0)
            return SetError(error, kErrInvalidArgument, "%s: null callback", def.name);
        return 0;

    case param_kind::scale_pair: {
        // The value is read as the address of two doubles, which are read directly from the
        // caller's memory.
        const auto* pair = reinterpret_cast<const double*>(static_cast<uintptr_t>(value));
        if (pair == nullptr) {
            line += "null";
            return SetError(error, kErrInvalidArgument, "%s: null pointer", def.name);
        }
        // Copied into the journal record before the range check, so a refused pair is still
        // visible; StoreParam later takes the pair from here instead of reading the caller's
        // memory a second time.
        call.scale[0] = pair[0];
        call.scale[1] = pair[1];
        std::snprintf(text, sizeof text, "(%g,%g)", pair[0], pair[1]);
        line += text;
        for (const double s : {pair[0], pair[1]}) {
            // isfinite is needed because a NaN fails both range comparisons and would otherwise
            // pass; infinities are refused the same way.
            if (!std::isfinite(s) || s < kScaleMin || s > kScaleMax)
                return SetError(error, kErrRefused, "%s: (%g, %g) outside %g..%g", def.name, pair[0], pair[1],
                                kScaleMin, kScaleMax);
        }
        return 0;
    }

    case param_kind::area_mask: {
        const auto* image = reinterpret_cast<const rask_image*>(static_cast<uintptr_t>(value));
        if (image == nullptr) {
            line += "null";
        } else {
            std::snprintf(text, sizeof text, "<%llux%llu>", static_cast<unsigned long long>(image->width),
                          static_cast<unsigned long long>(image->height));
            line += text;
        }
        const int64_t read = ReadMask(image, def.name, mask, error);
        // Copied even when ReadMask refuses, in which case the journal shows 0x0 and 0 searched
        // pixels.
        call.mask_width = mask.width;
        call.mask_height = mask.height;
        call.mask_searched = mask.searched;
        return read;
    }
    }
    // Reached only for a kind value outside the enumerators.
    return SetError(error, kErrInvalidArgument, "%s: unsupported parameter kind", def.name);
}

// Keeps a checked value.
void StoreParam(const param_def& def, uint64_t value, const double* pair, mask_copy& mask, kov_settings& settings)
{
    // pair points at call.scale; the mask pixels are moved out of the per-call mask_copy, which is
    // not used after this.
    switch (def.kind) {
    case param_kind::number:
    case param_kind::callback:
        def.store(settings, value);
        break;
    case param_kind::scale_pair:
        settings.scale[0] = pair[0];
        settings.scale[1] = pair[1];
        break;
    case param_kind::area_mask:
        settings.mask = std::move(mask.pixels);
        settings.maskWidth = mask.width;
        settings.maskHeight = mask.height;
        break;
    }
}

// Parses a template text into the templates it names, each once, refusing
// unknown templates and templates whose family module is not loaded.
int64_t ParseTemplates(const char* text, std::vector<const plate_template*>& out, obel_error* error)
{
    // Stops at the first unknown or unloaded name and reports only that one; a repeated name is
    // kept once, in order of first appearance, so a text naming A, B, A gives [A, B].
    std::string unknown;
    const plate_template* unloaded = nullptr;
    ForEachTemplateName(text, [&](std::string_view name) {
        // After a problem is found, later names are skipped so the error reports the first bad
        // one.
        if (!unknown.empty() || unloaded != nullptr)
            return;
        const plate_template* t = FindPlateTemplate(name);
        if (t == nullptr) {
            unknown.assign(name);
            return;
        }
        if (!IsModuleLoaded(t->module)) {
            unloaded = t;
            return;
        }
        for (const plate_template* have : out) {
            if (have == t)
                return;
        }
        out.push_back(t);
    });
    if (!unknown.empty())
        return SetError(error, kErrRefused, "%s: unknown plate template <%s>", kTemplatesName, unknown.c_str());
    if (unloaded != nullptr)
        return SetError(error, kErrState, "%s: template <%s> needs module <%s>, which is not loaded", kTemplatesName,
                        unloaded->name, unloaded->module);
    // A text that names no template is refused.
    if (out.empty())
        return SetError(error, kErrRefused, "%s: no template named in the text", kTemplatesName);
    return 0;
}

int64_t SetParam(plate_recogniser& recogniser, obel_error* error, uint32_t id, uint64_t value)
{
    const param_def* def = FindParam(id);
    // An unknown id is still journaled, so a test can see what was asked.
    rask_param_call call = NewCall(RASK_PARAM_CALL_SET, id, value, def != nullptr ? def->name : nullptr);
    std::string line = std::string(call.name) + "=";
    mask_copy mask;
    int64_t result = 0;
    if (def != nullptr) {
        result = CheckParam(*def, value, call, line, mask, error);
    } else {
        // An unknown id's value is shown as a decimal, since its kind is unknown.
        line += std::to_string(value);
        result = SetError(error, kErrNotFound, "unknown parameter %u", id);
    }
    // The general fault point is consulted before the per-parameter one; either replaces the
    // result, even an earlier refusal, and prevents storing.
    if (ShouldFail("RaskprincSetparam"))
        result = Injected(error, "RaskprincSetparam");
    else if (def != nullptr && ShouldFail(def->name))
        result = Injected(error, def->name);
    else if (result >= 0)
        StoreParam(*def, value, call.scale, mask, recogniser.pending());
    return Finish(recogniser, call, line, result);
}

int64_t SetStrParam(plate_recogniser& recogniser, obel_error* error, uint32_t id, const char* text,
                    uint32_t count)
{
    // SETKOVI is the only text parameter this accepts.
    const bool known = id == SETKOVI;
    // The count is journaled as the call's value.
    rask_param_call call = NewCall(RASK_PARAM_CALL_SETSTR, id, count, known ? kTemplatesName : nullptr);
    if (text != nullptr)
        CopyText(call.text, sizeof call.text, text);
    // The line reads e.g. "SETKOVI=<text>", with " (count:2)" added when count is not 1.
    std::string line = std::string(call.name) + "=" + (text != nullptr ? "<" + std::string(text) + ">" : "null");
    if (count != 1)
        line += " (count:" + std::to_string(count) + ")";

    int64_t result = 0;
    std::vector<const plate_template*> templates;
    if (!known)
        result = SetError(error, kErrNotFound, "unknown text parameter %u", id);
    else if (text == nullptr)
        result = SetError(error, kErrInvalidArgument, "%s: null text", kTemplatesName);
    else if (count != 1)
        result = SetError(error, kErrRefused, "%s: takes one text (count %u)", kTemplatesName, count);
    else
        result = ParseTemplates(text, templates, error);
    if (ShouldFail("RaskprincSetstrparam"))
        result = Injected(error, "RaskprincSetstrparam");
    else if (known && ShouldFail(kTemplatesName))
        result = Injected(error, kTemplatesName);
    else if (result >= 0) {
        // Both the text and its parsed templates replace the pending ones together.
        recogniser.pending().templatesText = text;
        recogniser.pending().templates = std::move(templates);
    }
    return Finish(recogniser, call, line, result);
}

int64_t ApplyParam(plate_recogniser& recogniser, obel_error* error)
{
    rask_param_call call = NewCall(RASK_PARAM_CALL_APPLY, 0, 0, kApplyName);
    // Apply checks the pending settings as a whole, after each set call has checked its own value.
    const kov_settings& s = recogniser.pending();
    int64_t result = 0;
    if (ShouldFail(kApplyName))
        result = Injected(error, kApplyName);
    else if (s.templates.empty())
        result = SetError(error, kErrState, "%s: no plate template set (%s)", kApplyName, kTemplatesName);
    else if (!s.mask.empty() && (static_cast<uint64_t>(s.roi[2]) >= s.maskWidth ||
                                 static_cast<uint64_t>(s.roi[3]) >= s.maskHeight))
        result = SetError(error, kErrRefused,
                          "%s: processing region [%d, %d, %d, %d] reaches outside the area mask (%llux%llu)",
                          kApplyName, s.roi[0], s.roi[1], s.roi[2], s.roi[3],
                          static_cast<unsigned long long>(s.maskWidth), static_cast<unsigned long long>(s.maskHeight));
    // On refusal apply() is not called, so whatever was applied before stays in effect.
    if (result >= 0)
        recogniser.apply();
    // The apply line has no value part, only the operation name.
    return Finish(recogniser, call, kApplyName, result);
}

} // namespace

// The operations catch everything: no exception may reach the C caller, and
// a parameter that could not be stored for want of memory is a failed call.

int64_t RaskprincSetparam(obel_binding* binding, obel_error* error, uint32_t id, uint64_t value)
{
    // A binding that does not resolve to a plate recogniser returns -kErrNotFound and is not
    // journaled.
    auto* recogniser = BoundAs<plate_recogniser>(binding, error, plate_recogniser::kClass);
    if (recogniser == nullptr)
        return -kErrNotFound;
    // Catches std::bad_alloc and any other exception thrown by the string and vector work.
    try {
        return SetParam(*recogniser, error, id, value);
    } catch (...) {
        return SetError(error, kErrNoMemory, "set parameter %u: out of memory", id);
    }
}

int64_t RaskprincSetstrparam(obel_binding* binding, obel_error* error, uint32_t id, const char* text,
                             uint32_t count)
{
    auto* recogniser = BoundAs<plate_recogniser>(binding, error, plate_recogniser::kClass);
    if (recogniser == nullptr)
        return -kErrNotFound;
    try {
        return SetStrParam(*recogniser, error, id, text, count);
    } catch (...) {
        return SetError(error, kErrNoMemory, "text parameter %u: out of memory", id);
    }
}

int64_t RaskprincApplyparam(obel_binding* binding, obel_error* error)
{
    auto* recogniser = BoundAs<plate_recogniser>(binding, error, plate_recogniser::kClass);
    if (recogniser == nullptr)
        return -kErrNotFound;
    try {
        return ApplyParam(*recogniser, error);
    } catch (...) {
        return SetError(error, kErrNoMemory, "%s: out of memory", kApplyName);
    }
}

} // namespace rask_internal

extern "C" {

// Returns 0 with the applied value for number and callback ids only; returns -1 for a null output,
// a dead object or one of another class, a recogniser not yet applied, an unknown id, or the scale
// and mask ids, whose load is null.
RASK_API int RaskControlPlateApplied(obel_object_s* recogniser, uint32_t id, uint64_t* value)
{
    using namespace rask_internal;
    // The class is checked by comparing its address with plate_recogniser::kClass before the
    // static_cast below.
    if (value == nullptr || !IsLive(recogniser) || &recogniser->objectClass() != &plate_recogniser::kClass)
        return -1;
    const auto* plate = static_cast<const plate_recogniser*>(recogniser);
    const param_def* def = FindParam(id);
    if (!plate->isApplied() || def == nullptr || def->load == nullptr)
        return -1;
    *value = def->load(plate->applied());
    return 0;
}

} // extern "C"
