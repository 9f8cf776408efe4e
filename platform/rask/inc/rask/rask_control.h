/* Control of the recognition library stand-in, for tests, benchmarks and the
 * host stand-in. A real recognition library has none of this; nothing in the
 * plug-ins may call it.
 *
 * It observes the library (live images, image layout) and steers it (making
 * chosen calls fail). Every function may be called from any thread. */
#ifndef RASK_RASK_CONTROL_H
#define RASK_RASK_CONTROL_H

#include <stdint.h>

#include "rask/rask_api.h"
#include "rask/rask_image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- images ---- */

/* Counted images created and not yet freed. */
RASK_API int64_t RaskControlLiveImages(void);

/* Counted images created since the library was loaded. */
RASK_API uint64_t RaskControlImagesCreated(void);

typedef struct rask_image_info {
    uint64_t stride;         /* bytes between rows of the first plane */
    uint64_t capacity;       /* bytes the pixel buffer holds */
    int32_t bits_per_pixel;  /* as asked of RaskImageCreate */
    uint32_t references;     /* references held right now */
} rask_image_info;

/* Describes a counted image. Returns 0, or -1 (out untouched) when `image`
 * is null or not a counted image or `out` is null. */
RASK_API int RaskControlImageInfo(const rask_image* image, rask_image_info* out);

/* ---- fault injection ----
 *
 * A call that can fail checks a fault point named after it (for example
 * "RaskImageCreate"); an armed point makes the call fail as it would on a real
 * fault. Points are armed from the program with RaskControlFail, or from
 * outside through the environment variable RASK_FAIL, read once when the
 * library loads: a comma-separated list of point names, each failing on every
 * call ("RASK_FAIL=RaskImageCreate"). */

/* Arms the point `name`: the next `skip` checks pass, then `count` checks fail
 * (a negative `count`: every further check fails). Re-arming replaces the
 * previous setting; count 0 disarms. */
RASK_API void RaskControlFail(const char* name, int32_t skip, int32_t count);

/* Disarms every point. */
RASK_API void RaskControlClearFaults(void);

/* Checks the point `name` as the library's own calls do: 1 when this check
 * fails, else 0. For stand-in code outside this library that offers fault
 * points of its own. */
RASK_API int RaskControlCheckFault(const char* name);

#ifdef __cplusplus
}
#endif

#endif
