/* The make/model recogniser of the recognition library.
 *
 * A make/model unit loads module "mmr", opens one recogniser with MmrOpen
 * and, for every final plate track, hands it the vehicle region of the frame
 * (an array view, rask/array.h) to read make, model and class.
 *
 * Threads: a recogniser is used by one thread at a time, its unit's worker;
 * it is opened on the thread that creates the unit. */
#ifndef RASK_MMR_H
#define RASK_MMR_H

#include <stddef.h>
#include <stdint.h>

#include "rask/array.h"
#include "rask/dnnconf.h"
#include "rask/obel.h"
#include "rask/rask_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One recognised attribute (make, model or class). */
typedef struct rask_mmr_attr {
    const char* text; /* null when not recognised; owned by the recogniser */
    float confidence; /* 0..1 */
} rask_mmr_attr;

/* Opens a recogniser on the `engine_count` devices of `engines` (the array
 * is read during the call only; zero devices means the library's choice).
 * `context`, `flags` and `options` are reserved: pass 0. `logger` is the
 * value of _G_Rask_stderr_logger (or null). Returns the recogniser, released
 * by its owner with ObelRls, or null with a text in `error` when a reserved
 * argument is not 0, module "mmr" is not loaded, the logger is another
 * object, or a device record cannot serve: an unknown device type, a
 * caps_count not above 0, a mode other than RaskDNN_MODE_DEFAULT or
 * RaskDNN_MODE_ON, `enabled` other than 1, more than 64 records, or a null
 * array with records. The bits the callers leave unset are not read. */
RASK_API obel_object_s* MmrOpen(void* context, uint64_t flags, const rask_dnnconf_t* engines, size_t engine_count,
                                uint64_t options, const rask_logger* logger, obel_error* error);

/* Reads make, model and class of the vehicle in `vehicle` (a 2-D array of
 * bytes with contiguous rows). Attributes whose confidence stays below
 * `threshold` (0..1; the units pass 0.5) come back with a null text and the
 * confidence they were read with; attributes not read at all with a null
 * text and confidence 0. The texts stay valid until the next successful
 * call on the same recogniser or its release. Returns 0 when the three
 * records are filled, negative with a text in `error` when `mmr` is null or
 * not a live make/model recogniser, a record is null, the threshold is
 * outside 0..1 or the array is not such a plane (records then untouched). */
RASK_API int64_t RaskMMRanalyze(obel_object_s* mmr, const rask_Array_t* vehicle, rask_mmr_attr* make,
                                rask_mmr_attr* model, rask_mmr_attr* vehicle_class, obel_error* error,
                                double threshold);

#ifdef __cplusplus
}
#endif

#endif
