/* The seat-belt recogniser of the recognition library, and the contrast
 * equalisation (CLAHE) it is fed with.
 *
 * A seat-belt unit loads module "sbr", opens one recogniser with SbrOpen
 * and, for every final track of a vehicle moving down the image, hands it
 * the vehicle region of the frame (an array view, rask/array.h), optionally
 * equalised first, to find the windscreen's two front seats.
 *
 * Threads: a recogniser is used by one thread at a time, its unit's worker;
 * it is opened on the thread that creates the unit. RaskCLAHE keeps no
 * state. */
#ifndef RASK_SBR_H
#define RASK_SBR_H

#include <stddef.h>
#include <stdint.h>

#include "rask/array.h"
#include "rask/dnnconf.h"
#include "rask/obel.h"
#include "rask/rask_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One front seat, as seen in the analysed region. */
typedef struct rask_sbr_seat_t {
    rask_rect rect;   /* relative to the region's top-left corner */
    int32_t status;   /* belt status code 0, 1 or 2 */
    float confidence; /* 0..1 */
} rask_sbr_seat_t;

/* Tiles of the contrast equalisation, across and down. */
typedef struct rask_clahe_grid {
    uint32_t grid_w;
    uint32_t grid_h;
} rask_clahe_grid;

/* Opens a recogniser; arguments and their checks as MmrOpen (rask/mmr.h).
 * Returns the recogniser, released by its owner with ObelRls, or null with a
 * text in `error` when module "sbr" is not loaded or an argument is refused. */
RASK_API obel_object_s* SbrOpen(void* context, uint64_t flags, const rask_dnnconf_t* engines, size_t engine_count,
                                uint64_t options, const rask_logger* logger, obel_error* error);

/* Looks for the windscreen in `region` (a 2-D array of bytes with
 * contiguous rows) and reports the driver's seat in `left` and the
 * passenger's in `right`. Returns 1 when both are filled, 0 when no
 * windscreen was found, negative with a text in `error` when `sbr` is null
 * or not a live seat-belt recogniser, a seat record is null or the array is
 * not such a plane; the seat records are untouched unless the result is
 * positive. */
RASK_API int64_t RaskSBRanalyze(obel_object_s* sbr, const rask_Array_t* region, rask_sbr_seat_t* left,
                                rask_sbr_seat_t* right, obel_error* error);

/* Contrast-limited adaptive histogram equalisation of the 2-D byte array
 * `src` (contiguous rows) into `dst`, which has the same sizes: the same
 * array (in place, writing through the view into src's memory; nothing is
 * copied) or another array over memory of the caller's (one that overlaps
 * src otherwise is handled as if src were copied first). `clip_limit` is
 * the contrast limit (a positive number), `grid` the tile counts across and
 * down, each 1..255, and the region must hold at least one pixel per tile
 * (width >= grid_w, height >= grid_h). `context` is reserved: pass 0.
 * Returns 0, or negative with a text in `error` (dst untouched) for a null
 * pointer, an array that is not such a plane, mismatched sizes, a clip
 * limit that is not positive, a grid count of 0 or above 255, or a region
 * too small for the grid. */
RASK_API int64_t RaskCLAHE(void* context, const rask_Array_t* src, rask_Array_t* dst, const double* clip_limit,
                           const rask_clahe_grid* grid, obel_error* error);

#ifdef __cplusplus
}
#endif

#endif
