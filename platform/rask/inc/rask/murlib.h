/* Module listing: which recognition modules serve a plate template text.
 *
 * The ANPR engine loads the plate module and then every module the listing
 * names for its template text (space-separated template names).
 *
 * Threads: calls on different lists may run at once. */
#ifndef RASK_MURLIB_H
#define RASK_MURLIB_H

#include <stddef.h>
#include <stdint.h>

#include "rask/rask_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A list of names: three machine words, zeroed by the caller before
 * MurlibModulesOf. The first word is the library's (chosen here: reserved);
 * the list owns the names and the array. */
typedef struct murlib_strlst {
    uintptr_t reserved;
    size_t count; /* number of names */
    char** names; /* `count` NUL-terminated module names, in load order */
} murlib_strlst;

/* Fills `list` with the module names for `templates`, each name once, in the
 * order they are to be loaded. `context` and `flags` are reserved: pass 0.
 * Returns the number of names, or negative (list left empty) when `list` or
 * `templates` is null; an unknown template contributes no name. Callers do
 * not rely on the result: an empty list loads nothing more. */
RASK_API int64_t MurlibModulesOf(void* context, murlib_strlst* list, const char* templates, uint32_t flags);

/* Frees the names and the array of `list` and zeroes it; a zeroed or null
 * list is ignored. Called once for every list MurlibModulesOf filled. */
RASK_API void MurlibStrlstDestroy(murlib_strlst* list);

#ifdef __cplusplus
}
#endif

#endif
