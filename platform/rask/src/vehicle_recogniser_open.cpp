// MmrOpen and SbrOpen: checking the arguments and opening a make/model or a
// seat-belt recogniser.
//
// Both opens take the same arguments and are checked alike: reserved
// arguments zero, the recogniser's module loaded, a logger the library
// knows, and device records a unit's configuration can produce
// (dnn_devices.h), each refusal with a text naming the cause. A refused open
// leaves nothing live.
//
// Fault points: "MmrOpen", "SbrOpen".
#include "dnn_devices.h"
#include "error_text.h"
#include "fault_points.h"
#include "mmr_recogniser.h"
#include "module_registry.h"
#include "recogniser_logger.h"
#include "sbr_recogniser.h"
#include "scripted_make_model.h"
#include "scripted_seat_belts.h"

#include "rask/mmr.h"
#include "rask/sbr.h"

#include <memory>

namespace {

using namespace rask_internal;

// One recogniser type: the name used in error texts and as fault point, the module that must be
// loaded, and a factory building the recogniser with its scripted backend.
struct recogniser_kind {
    const char* call;
    const char* module;
    std::unique_ptr<obel_object_s> (*make)(const rask_logger* logger);
};

// The make/model recogniser reads through a scripted_make_model backend. A lambda that captures
// nothing converts to the plain function pointer make.
const recogniser_kind kMakeModel = {"MmrOpen", "mmr", [](const rask_logger* logger) -> std::unique_ptr<obel_object_s> {
                                        return std::make_unique<mmr_recogniser>(
                                            logger, std::make_unique<scripted_make_model>());
                                    }};

// Same shape for the seat-belt recogniser, over scripted_seat_belts.
const recogniser_kind kSeatBelt = {"SbrOpen", "sbr", [](const rask_logger* logger) -> std::unique_ptr<obel_object_s> {
                                       return std::make_unique<sbr_recogniser>(
                                           logger, std::make_unique<scripted_seat_belts>());
                                   }};

// Checks run in a fixed order and return at the first refusal, so nonzero flags are reported even
// when the module is also missing. Each refusal sets error and yields null through the comma
// operator.
obel_object_s* Open(const recogniser_kind& kind, void* context, uint64_t flags, const rask_dnnconf_t* engines,
                    size_t count, uint64_t options, const rask_logger* logger, obel_error* error)
{
    if (context != nullptr || flags != 0 || options != 0)
        return SetError(error, kErrInvalidArgument, "%s: reserved arguments must be 0", kind.call), nullptr;
    // The injected fault is tried after the reserved-argument check, so a fault point never hides
    // a bad argument.
    if (ShouldFail(kind.call))
        return SetError(error, kErrInjected, "%s: refused (injected fault)", kind.call), nullptr;
    if (!IsModuleLoaded(kind.module))
        return SetError(error, kErrState, "%s: module <%s> is not loaded", kind.call, kind.module), nullptr;
    if (!IsKnownLogger(logger))
        return SetError(error, kErrInvalidArgument, "%s: logger %p is not _G_Rask_stderr_logger", kind.call,
                        static_cast<const void*>(logger)),
               nullptr;
    // CheckDeviceRecords fills error itself; a negative result only needs to propagate.
    if (CheckDeviceRecords(kind.call, engines, count, error) < 0)
        return nullptr;
    // Publish receives the new recogniser only once every check has passed, and its result is what
    // the caller gets back.
    return Publish(kind.make(logger));
}

// Turns every exception Open throws, of any type, into an out-of-memory error and a null return,
// so none reaches the extern "C" callers.
obel_object_s* OpenGuarded(const recogniser_kind& kind, void* context, uint64_t flags, const rask_dnnconf_t* engines,
                           size_t count, uint64_t options, const rask_logger* logger, obel_error* error) noexcept
{
    try {
        return Open(kind, context, flags, engines, count, options, logger, error);
    } catch (...) {
        return SetError(error, kErrNoMemory, "%s: out of memory", kind.call), nullptr;
    }
}

} // namespace

extern "C" {

// The two entry points differ only in the recogniser_kind they pass.
RASK_API obel_object_s* MmrOpen(void* context, uint64_t flags, const rask_dnnconf_t* engines, size_t engine_count,
                                uint64_t options, const rask_logger* logger, obel_error* error)
{
    return OpenGuarded(kMakeModel, context, flags, engines, engine_count, options, logger, error);
}

RASK_API obel_object_s* SbrOpen(void* context, uint64_t flags, const rask_dnnconf_t* engines, size_t engine_count,
                                uint64_t options, const rask_logger* logger, obel_error* error)
{
    return OpenGuarded(kSeatBelt, context, flags, engines, engine_count, options, logger, error);
}

} // extern "C"
