/* ISO 3166 country names of the recognition library: the plate template
 * codes carry the numeric country code in their top 12 bits, and the ANPR
 * track blob turns it into two- and three-letter names.
 *
 * The data is read-only and lives as long as the library is loaded; every
 * function may be called from any thread. */
#ifndef RASK_ISO3166_H
#define RASK_ISO3166_H

#include <stdint.h>

#include "rask/obel.h"
#include "rask/rask_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One country (opaque). */
typedef struct rask_iso3166_elem rask_iso3166_elem;

/* The country with numeric code `number` (for example 704), or null with a
 * text in `error` when there is none. `context` is reserved: pass 0. The
 * element is the library's and valid while it is loaded. */
RASK_API const rask_iso3166_elem* RaskISO3166elembynum_1(void* context, int32_t number, obel_error* error);

/* The two-letter (alpha-2) name of `elem` ("VN"), or null for a null element.
 * The text is the library's and valid while it is loaded. */
RASK_API const char* RaskISO3166cname2(const rask_iso3166_elem* elem);

/* The three-letter (alpha-3) name of `elem` ("VNM"), or null for a null
 * element. The text is the library's and valid while it is loaded. */
RASK_API const char* RaskISO3166cname3(const rask_iso3166_elem* elem);

#ifdef __cplusplus
}
#endif

#endif
