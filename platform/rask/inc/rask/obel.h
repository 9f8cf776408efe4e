/* The object and module runtime of the recognition library.
 *
 * Recognisers, ensembles and results are runtime objects (obel_object_s),
 * opaque to their users. An object's operations are not exported functions:
 * a caller looks each one up by (interface, method) with ObelLookupoporstub
 * and calls it through the returned stub, passing the binding the lookup
 * filled and an error record first. Modules that implement recognisers are
 * loaded from directories with ObelMldLoad.
 *
 * Errors. A call that can fail returns a negative value or null and writes a
 * NUL-terminated text into the caller's obel_error record, which the caller
 * logs. The caller prepares the record before the call: header zeroed,
 * `capacity` OBEL_ERROR_TEXT_SIZE, `text` pointing at a buffer of that size
 * that the caller owns. The library never writes more than `capacity` bytes
 * (terminator included) and never keeps the pointer.
 *
 * Threads: each object is used by one thread at a time (the thread of the unit
 * that owns it); different objects may be used from different threads at once.
 * ObelMldLoad may be called from several threads at once. */
#ifndef RASK_OBEL_H
#define RASK_OBEL_H

#include <stddef.h>
#include <stdint.h>

#include "rask/rask_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OBEL_ERROR_TEXT_SIZE 256

/* Layout chosen by this library (the callers only zero the header, set
 * `capacity` and `text`, and read `text`): a 16-byte header, then the text
 * buffer's capacity and address. */
typedef struct obel_error {
    int64_t code;      /* header: the library's own failure code, 0 when none */
    uint64_t reserved; /* header: zero */
    uint64_t capacity; /* bytes at `text` */
    char* text;        /* the caller's buffer */
} obel_error;

/* A runtime object: a recogniser, an ensemble of results, one result. */
typedef struct obel_object_s obel_object_s;

/* Operation descriptor: four 16-bit values, in this order: 2, the method
 * number, 3, the interface number. (The 2 and the 3 tag the value that
 * follows each: a method, an interface.) */
typedef struct obel_opdesc {
    uint16_t method_tag; /* OBEL_OPDESC_METHOD_TAG */
    uint16_t method;
    uint16_t iface_tag; /* OBEL_OPDESC_IFACE_TAG */
    uint16_t iface;
} obel_opdesc;

#define OBEL_OPDESC_METHOD_TAG 2
#define OBEL_OPDESC_IFACE_TAG 3
/* Initialiser of the descriptor of (interface, method). */
#define OBEL_OPDESC(iface, method) {OBEL_OPDESC_METHOD_TAG, (method), OBEL_OPDESC_IFACE_TAG, (iface)}

/* Filled by ObelLookupoporstub and passed as the first argument of the
 * operation it found. The caller provides the storage and may reuse one
 * binding for a sequence of lookups on the same object; each lookup
 * overwrites it. Its content is the library's (layout chosen here). */
typedef struct obel_binding {
    obel_object_s* object; /* the object the operation works on */
    void* state;           /* the operation's own data */
} obel_binding;

/* The generic form of an operation; the caller converts `op` to the
 * operation's own function type (given with each interface) before calling. */
typedef void (*obel_op_fn)(void);

typedef struct obel_opstub {
    obel_op_fn op;
    obel_opdesc desc; /* what was looked up */
} obel_opstub;

/* Looks up operation `desc` of `object` and fills `binding` for the call.
 * Returns the stub, owned by the library and valid while the object lives,
 * or null (binding untouched) when `object`, `desc` or `binding` is null or
 * the object has no such operation; a caller treats null as a failed call.
 * Each call of an operation is preceded by its own lookup. */
RASK_API const obel_opstub* ObelLookupoporstub(obel_object_s* object, const obel_opdesc* desc,
                                               obel_binding* binding);

/* The release operation that every object has: interface 0x3EE, method 6.
 * Called as op(binding, NULL, 0); ends the caller's hold on the object (the
 * object is freed when nothing else holds it). The result is not examined. */
#define OBEL_IFACE_OBJECT 0x3EE
#define OBEL_M_RELEASE 6
typedef int64_t (*ObelRelease_fn)(obel_binding* binding, obel_error* error, uint64_t flags);

/* Ends the caller's hold on `object` as the release operation does; null is
 * ignored. Used by owners of recognisers opened with MmrOpen and SbrOpen. */
RASK_API void ObelRls(obel_object_s* object);

/* Loads module `name` (for example "kov", "mmr", "sbr" or a plate template
 * family) from the first of the `dir_count` directories of `dirs` that holds
 * it. `flags` is reserved: pass 0. Returns 0 or a positive value when the
 * module is loaded (loading a module that is already loaded succeeds again),
 * negative with a text in `error` when no directory holds it or it cannot be
 * loaded. Directory texts may end in "/" and may contain "//". Nothing is
 * ever unloaded. */
RASK_API int64_t ObelMldLoad(const char* name, const char* const* dirs, uint32_t dir_count,
                             uint32_t flags, obel_error* error);

#ifdef __cplusplus
}
#endif

#endif
